#include "filetools/fileflag.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "banners/maker_banner.h"
#include "filetools/dos_files.h"
#include "filetools/filetools_info.h"
#include "platform/posix/file_system.h"
#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

using testing::RunLineProgram;
using testing::ScratchDir;

// The title is spelled out here, so a change to kFileflagTitle fails the tests, while the banner
// rows and the notice follow their constants.
std::string Start() {
  std::string s;
  for (std::string_view row : kLongBannerRows) s += std::string(row) + "\r\n";
  s += "\r\n";
  s += "Fileflag -- replacement for DOS's attrib.com\r\n";
  s += std::string(kFileflagNotice) + "\r\n";
  return s;
}

// Starts with a line end because AskExistingFile writes one before each prompt; this is also what
// puts a repeated prompt on a new line.
constexpr std::string_view kPrompt = "\r\nEnter name of file ---> ";
constexpr std::string_view kChoices =
    "\r\n"
    "  n - make file a normal file (undo read-only status)\r\n"
    "  r - make file a read-only file\r\n"
    "  d - del file date (set file date to 00-00-80)\r\n"
    "\r\n"
    "Enter your selection -->";
// Nothing follows the blank after the question mark: the answer is not echoed, so the next pass's
// kPrompt comes directly after it.
constexpr std::string_view kQuestion = "\r\nIs there another file ? ";

// One pass as shown: the names typed (failed ones first), the echoed key.
std::string Pass(std::initializer_list<std::string_view> names, std::string_view echo) {
  std::string s;
  for (std::string_view n : names) s += std::string(kPrompt) + std::string(n);
  // The choices appear once, after the last name, since only a name that opens leads to them.
  return s + std::string(kChoices) + std::string(echo) + std::string(kQuestion);
}

// Dialogues from a pipe on one file: its attribute word before (if set),
// the keys, and the transcript and word after.
TEST(Fileflag, DialoguesOnOneFile) {
  struct Case {
    const char* name;
    std::string file;
    // Nothing here leaves the file as created; nothing in after means that the word is not
    // checked.
    std::optional<std::uint16_t> before;
    std::string keys;
    std::string transcript;  // after the start
    std::optional<std::uint16_t> after;
  };
  // The first keys read as memo.txt, r, y, then memo.txt again, n, n; the blank after y is skipped
  // before the name. In the third case the line of blanks adds no prompt of its own: Pass lists
  // three names, not four. In the fifth, N and Enter answer the question and D the selection, so
  // only the final n stores 0x00.
  const Case cases[] = {
      {"read-only, then normal", "memo.txt", std::nullopt, "memo.txt\rry memo.txt\rnn",
       Pass({"memo.txt"}, "r") + Pass({"memo.txt"}, "n"), 0x00},
      {"read-only stays", "a", std::nullopt, "a\rrn", Pass({"a"}, "r"), 0x01},
      // A missing name, a folder and blanks are asked again on a new line.
      {"names that fail", "real", std::nullopt, "ghost\rfolder\r  \rreal\rxn", Pass({"ghost", "folder", "real"}, "x"),
       std::nullopt},
      // Enter at the selection changes nothing and leaves an empty line:
      // "-->", CR LF, then the question on a line of its own.
      {"Enter at the selection", "f", 0x07, "f\r\rn", Pass({"f"}, "\r\n"), 0x07},
      // Upper-case N, R and D do nothing; 'N' and Enter at the question go on.
      {"only lower-case keys act", "f", std::nullopt, "f\rRN f\rN\r f\rDyf\rnn",
       Pass({"f"}, "R") + Pass({"f"}, "N") + Pass({"f"}, "D") + Pass({"f"}, "n"), 0x00},
      {"normal takes hidden and system too", "f", 0x27, "f\rnn", Pass({"f"}, "n"), 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.file, "1");
    // Present in every case, though only the one that types "folder" needs a name that exists and
    // still does not open.
    std::filesystem::create_directory(dir / "folder");
    FileSystem files(dir.str());
    if (c.before) {
      ASSERT_TRUE(SetAttributeWord(files, c.file, *c.before));
    }
    auto run = RunLineProgram(RunFileflag, c.keys, dir.path());
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, Start() + c.transcript);
    if (c.after) {
      EXPECT_EQ(GetDosAttributes(files, c.file), *c.after);
    }
  }
}

// At a UTF-8 terminal every key is one keypress: a character of several
// bytes answers one question (echoed as typed), and neither its last bytes
// nor the second half of a function key reach the next name or selection.
TEST(Fileflag, EachKeyTypedAtATerminalAnswersOneRead) {
  struct Case {
    const char* name;
    std::string keys;
    std::string transcript;  // after the start
    std::uint16_t attributes;
  };
  // In the first case é answers the selection and n the question. If its second byte came through
  // as a key of its own, it would answer the question and n would land in the next name. The word
  // stays 0x20, that of a new file, because é selects nothing.
  const Case cases[] = {
      {"a UTF-8 key at the selection", "a\r\xc3\xa9n", Pass({"a"}, "\xc3\xa9"), 0x20},
      {"a UTF-8 key at the question",
       "a\rr\xc3\xa9"
       "a\rnn",
       Pass({"a"}, "r") + Pass({"a"}, "n"), 0x00},
      {"F10 at the question", "a\rr\x1b[21~a\rnn", Pass({"a"}, "r") + Pass({"a"}, "n"), 0x00},
      {"Up at the question", "a\rr\x1b[Aa\rnn", Pass({"a"}, "r") + Pass({"a"}, "n"), 0x00},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("a", "1");
    // The same keys from a pipe would not be grouped into keypresses, so the terminal flag is what
    // this test depends on.
    auto run = RunLineProgram(RunFileflag, c.keys, dir.path(), /*terminal=*/true);
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_EQ(run.output, Start() + c.transcript) << c.name;
    EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "a"), c.attributes) << c.name;
  }
}

// A name is taken whole: a 60-character name acts on that file, not on the
// one named by its first 25 characters; a name longer than any path is
// refused by the system and asked again.
TEST(Fileflag, ALongNameActsOnThatFileAndNoOther) {
  const std::string name = "a-file-with-a-name-of-sixty-characters-" + std::string(21, 'z');
  ASSERT_EQ(name.size(), 60u);
  const std::string first_part = name.substr(0, 25);
  const std::string too_long(kLongestTypedName + 10, 'q');
  ScratchDir dir;
  dir.Write(name, "1");
  dir.Write(first_part, "1");
  auto run = RunLineProgram(RunFileflag, too_long + "\r" + name + "\rrn", dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.output.find(std::string(kPrompt) + name + std::string(kChoices)), std::string::npos);
  FileSystem files(dir.path().string());
  EXPECT_EQ(GetDosAttributes(files, name), 0x01);
  EXPECT_EQ(GetDosAttributes(files, first_part).value_or(0) & 0x01, 0);
}

TEST(Fileflag, DeleteFileDateSetsTheYearTo1980) {
  ScratchDir dir;
  dir.Write("old", "1");
  auto run = RunLineProgram(RunFileflag, "old\rdn", dir.path());
  EXPECT_EQ(run.output, Start() + Pass({"old"}, "d"));
  FileSystem files(dir.path().string());
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, "old");
  ASSERT_NE(file, nullptr);
  // The year bits hold the distance from 1980, so 0 here is what the report shows as 1980.
  EXPECT_EQ(file->Stamp()->date >> 9, 0);
}

TEST(Fileflag, EndOfInputEndsWithCodeSix) {
  ScratchDir dir;
  // Input runs out at the first name, then after a name that does not open; the last case is the
  // Ctrl-C byte. RunFileflag itself returns only kExitNormal, so the 6 has to come from the
  // reading side.
  for (const char* keys : {"", "nothing\r", "\x03"}) {
    auto run = RunLineProgram(RunFileflag, keys, dir.path());
    EXPECT_EQ(run.code, 6) << keys;
  }
}

// --- The command line

struct CommandResult {
  int code;
  std::string out;
  std::string errors;
};

// Standard output is read back from a file named stdout in the scratch folder, so a test must not
// use that name for a file of its own.
CommandResult Command(const ScratchDir& dir, const std::vector<std::string>& args) {
  testing::CommandRun run = testing::RunCommandInDir(RunFileflagCommand, args, kFileflagInfo, dir.path());
  return {run.code, dir.Read("stdout"), run.errors};
}

TEST(FileflagCommand, EachActionStoresWhatTheDialoguesActionStores) {
  // The actions run in this order on the same two files without a reset. --hidden after
  // --read-only must read back 0x02, not 0x03, which shows that a word replaces the old one;
  // --archive after --system must also give write permission back.
  const struct {
    const char* action;
    std::uint16_t word;  // as read back
    bool writable;
  } cases[] = {
      {"--read-only", 0x01, false}, {"--hidden", 0x02, true}, {"--system", 0x07, false},
      {"--archive", 0x20, true},    {"--normal", 0x00, true},
  };
  ScratchDir dir;
  dir.Write("a.txt", "1");
  dir.Write("b.txt", "22");
  FileSystem files(dir.path().string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    CommandResult run = Command(dir, {c.action, "a.txt", "b.txt"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.errors, "");
    for (const char* name : {"a.txt", "b.txt"}) {
      EXPECT_EQ(GetDosAttributes(files, name), c.word) << name;
      const auto perms = std::filesystem::status(dir / name).permissions();
      EXPECT_EQ((perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none, c.writable) << name;
    }
  }
  // The same as the dialogue's r on another file.
  dir.Write("c.txt", "1");
  // The last case above left a.txt normal, so its word has to come from the command below, while
  // c.txt gets its own from the dialogue.
  RunLineProgram(RunFileflag, "c.txt\rrn", dir.path());
  Command(dir, {"--read-only", "a.txt"});
  EXPECT_EQ(GetDosAttributes(files, "c.txt"), GetDosAttributes(files, "a.txt"));
}

TEST(FileflagCommand, ZeroDateAndInfo) {
  ScratchDir dir;
  dir.Write("old.txt", std::string(1234, 'x'));
  dir.Write("new.txt", "1");
  EXPECT_EQ(Command(dir, {"--zero-date", "old.txt"}).code, 0);
  CommandResult one = Command(dir, {"--info", "old.txt"});
  EXPECT_EQ(one.code, 0);
  // A single file gets no heading. The lines end in a plain newline instead of the console's CR
  // LF, and the word is still 0020, so zeroing the date left the attributes alone.
  EXPECT_EQ(one.out,
            "Year of the file ->      1980\nThe file's size is ->  1234\nThe attribute number of file ->0020\n"
            "This is a normal, archived file.\n");
  Command(dir, {"--system", "new.txt"});
  CommandResult two = Command(dir, {"--info", "old.txt", "new.txt"});
  EXPECT_EQ(two.code, 0);
  EXPECT_EQ(two.out.substr(0, 9), "old.txt:\n");
  // The newline before the name is the one that ends the first report, so no empty line separates
  // the two files.
  EXPECT_NE(two.out.find("\nnew.txt:\nYear of the file ->"), std::string::npos) << two.out;
  EXPECT_NE(two.out.find("->0007\n This file is read-only & hidden\n"), std::string::npos) << two.out;
}

TEST(FileflagCommand, EveryFileThatFailsHasItsLineAndTheRestAreDone) {
  ScratchDir dir;
  dir.Write("a", "1");
  dir.Write("b", "1");
  std::filesystem::create_directory(dir / "folder");
  // b stands after both failures on purpose: it must still be changed.
  CommandResult run = Command(dir, {"--hidden", "a", "ghost", "folder", "b"});
  EXPECT_EQ(run.code, 1);
  // Exactly two lines also shows that the error from folder is not carried over to b, which
  // succeeds.
  EXPECT_EQ(run.errors, "fileflag: ghost: No such file or directory\nfileflag: folder: Is a directory\n");
  FileSystem files(dir.path().string());
  EXPECT_EQ(GetDosAttributes(files, "a"), 0x02);
  EXPECT_EQ(GetDosAttributes(files, "b"), 0x02);
}

TEST(FileflagCommand, ACommandLineItCannotTakeExitsTwo) {
  ScratchDir dir;
  dir.Write("a", "1");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"a"}, "fileflag: one ACTION is needed; see 'fileflag --help'\n"},
      {{"--normal", "--hidden", "a"}, "fileflag: one ACTION is needed; see 'fileflag --help'\n"},
      {{"--hidden"}, "fileflag: a FILE is needed; see 'fileflag --help'\n"},
      {{"--bold", "a"}, "fileflag: unknown option '--bold'; see 'fileflag --help'\n"},
      {{"-r", "a"}, "fileflag: unknown option '-r'; see 'fileflag --help'\n"},
  };
  for (const auto& c : cases) {
    CommandResult run = Command(dir, c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.errors, c.error);
  }
  // 0x20 is the word of a newly created file, so none of the refused command lines that name a
  // changed anything.
  EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "a"), 0x20);
}

// A file server's binary attribute value keeps its other fields (creation
// time and the like) and its version through every action that sets the
// word, on the command line and in the dialogue: only the word changes.
TEST(FileflagCommand, AServerBlobKeepsItsOtherFields) {
  using testing::ServerDosAttrib;
  // One after another on the same value: the command line, then the
  // dialogue's r and n.
  const struct {
    std::function<void(const ScratchDir&)> act;
    std::uint16_t word;
    std::string_view text;  // in the place of "0x20"
  } steps[] = {
      {[](const ScratchDir& dir) {
         EXPECT_EQ(Command(dir, {"--hidden", "a.txt"}).code, 0);
       },
       0x02, "0x02"},
      {[](const ScratchDir& dir) { RunLineProgram(RunFileflag, "a.txt\rrn", dir.path()); }, 0x01, "0x01"},
      {[](const ScratchDir& dir) { RunLineProgram(RunFileflag, "a.txt\rnn", dir.path()); }, 0x00, "0x00"},
  };
  for (std::uint16_t version = 1; version <= 5; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    const std::string_view text = version <= 3 ? "0x20" : "";  // versions 4 and 5 carry none
    ScratchDir dir;
    dir.Write("a.txt", "1");
    if (!testing::WriteDosAttrib(dir / "a.txt", ServerDosAttrib(text, version, 0x20))) {
      GTEST_SKIP() << "no user extended attributes here";
    }
    for (const auto& step : steps) {
      step.act(dir);
      EXPECT_EQ(testing::ReadDosAttrib(dir / "a.txt"),
                ServerDosAttrib(text.empty() ? "" : step.text, version, step.word));
      EXPECT_EQ(GetDosAttributes(FileSystem(dir.str()), "a.txt"), step.word);
    }
  }
}

// Another program's record of a form not known here is never replaced: the
// command line says so and exits 1, the dialogue goes on as if it had
// worked, as the DOS program did after a refused call.
TEST(FileflagCommand, AnUnknownRecordIsLeftAndNamed) {
  ScratchDir dir;
  dir.Write("f", "1");
  const std::string v6 = testing::ServerDosAttrib("", 6, 0x02);
  if (!testing::WriteDosAttrib(dir / "f", v6)) GTEST_SKIP() << "no user extended attributes here";
  for (const char* action : {"--read-only", "--normal", "--info"}) {
    CommandResult run = Command(dir, {action, "f"});
    EXPECT_EQ(run.code, 1) << action;
    const std::string tail = std::string(action) == "--info" ? ")\n" : "); left as it was\n";
    EXPECT_EQ(run.errors, "fileflag: f: user.DOSATTRIB holds a form not known here (binary version 6" + tail);
    EXPECT_EQ(testing::ReadDosAttrib(dir / "f"), v6) << action;
  }
  EXPECT_EQ(Command(dir, {"--info", "f"}).out.find("attribute number"), std::string::npos);
  const auto run = RunLineProgram(RunFileflag, "f\rrn", dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, Start() + Pass({"f"}, "r"));
  EXPECT_EQ(testing::ReadDosAttrib(dir / "f"), v6);
}

// Devices, FIFOs and links are not files whose attributes the tools keep:
// refused as what they are (not as missing), their mode and date untouched,
// whoever the user.
TEST(FileflagCommand, OnlyRegularFilesAreChanged) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  dir.Write("target", "x");
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  std::vector<std::string> names{"fifo", "link"};  // the link's file is looked at through it
  if (::geteuid() == 0 && ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("null");
  for (const char* action : {"--read-only", "--system", "--zero-date", "--info"}) {
    for (const std::string& name : names) {
      struct stat before {};
      ASSERT_EQ(::stat((dir / name).c_str(), &before), 0);
      CommandResult run = Command(dir, {action, name});
      EXPECT_EQ(run.code, 1) << action << " " << name;
      EXPECT_EQ(run.errors, "fileflag: " + name + ": not a regular file\n");
      struct stat after {};
      ASSERT_EQ(::stat((dir / name).c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode) << action << " " << name;
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << action << " " << name;
    }
  }
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// Tab at the name at a terminal: one match completes it, several show their
// choices and the prompt again at the second Tab, none changes nothing.
TEST(FileflagNames, TabCompletesTheNameAtATerminal) {
  struct Case {
    const char* name;
    std::string keys;
    std::string transcript;  // after the start
  };
  const Case cases[] = {
      {"one match", "no\t\rrn", Pass({"notes.doc"}, "r")},
      {"several", "le\t\t.\t\rrn", Pass({"letter\r\nletter.txt  letters/\r\nEnter name of file ---> letter.txt"}, "r")},
      {"none", "x\t\t\rnotes.doc\rrn", Pass({"x", "notes.doc"}, "r")},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("notes.doc", "1");
    dir.Write("letter.txt", "1");
    std::filesystem::create_directory(dir.path() / "letters");
    auto run = RunLineProgram(RunFileflag, c.keys, dir.path(), /*terminal=*/true);
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_EQ(run.output, Start() + c.transcript) << c.name;
  }
}

}  // namespace
}  // namespace kestryn
