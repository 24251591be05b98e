#include "filetools/fileflag.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "banners/maker_banner.h"
#include "filetools/dos_files.h"
#include "filetools/filetools_info.h"
#include "filetools/test_support.h"
#include "platform/file_attributes.h"

namespace kestryn {
namespace {

using testing::RunLineProgram;
using testing::TempDir;

std::string Start() {
  std::string s;
  for (std::string_view row : kLongBannerRows) s += std::string(row) + "\r\n";
  s += "\r\n";
  s += "Fileflag -- replacement for DOS's attrib.com\r\n";
  s += std::string(kFileflagNotice) + "\r\n";
  return s;
}

constexpr std::string_view kPrompt = "\r\nEnter name of file ---> ";
constexpr std::string_view kChoices =
    "\r\n"
    "  n - make file a normal file (undo read-only status)\r\n"
    "  r - make file a read-only file\r\n"
    "  d - del file date (set file date to 00-00-80)\r\n"
    "\r\n"
    "Enter your selection -->";
constexpr std::string_view kQuestion = "\r\nIs there another file ? ";

// One pass as shown: the names typed (failed ones first), the echoed key.
std::string Pass(std::initializer_list<std::string_view> names, std::string_view echo) {
  std::string s;
  for (std::string_view n : names) s += std::string(kPrompt) + std::string(n);
  return s + std::string(kChoices) + std::string(echo) + std::string(kQuestion);
}

TEST(Fileflag, ReadOnlyThenNormalOnOneFile) {
  TempDir dir;
  dir.Write("memo.txt", "hello");
  auto run = RunLineProgram(RunFileflag, "memo.txt\rry memo.txt\rnn", dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, Start() + Pass({"memo.txt"}, "r") + Pass({"memo.txt"}, "n"));
  EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "memo.txt"), 0x00);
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
  const Case cases[] = {
      {"a UTF-8 key at the selection", "a\r\xc3\xa9n", Pass({"a"}, "\xc3\xa9"), 0x20},
      {"a UTF-8 key at the question", "a\rr\xc3\xa9" "a\rnn", Pass({"a"}, "r") + Pass({"a"}, "n"), 0x00},
      {"F10 at the question", "a\rr\x1b[21~a\rnn", Pass({"a"}, "r") + Pass({"a"}, "n"), 0x00},
      {"Up at the question", "a\rr\x1b[Aa\rnn", Pass({"a"}, "r") + Pass({"a"}, "n"), 0x00},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("a", "1");
    auto run = RunLineProgram(RunFileflag, c.keys, dir.path(), /*terminal=*/true);
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_EQ(run.output, Start() + c.transcript) << c.name;
    EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "a"), c.attributes) << c.name;
  }
}

TEST(Fileflag, ReadOnlyStays) {
  TempDir dir;
  dir.Write("a", "1");
  auto run = RunLineProgram(RunFileflag, "a\rrn", dir.path());
  EXPECT_EQ(run.output, Start() + Pass({"a"}, "r"));
  EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "a"), 0x01);
}

TEST(Fileflag, NamesThatFailAreAskedAgainOnANewLine) {
  TempDir dir;
  dir.Write("real", "1");
  std::filesystem::create_directory(dir / "folder");
  auto run = RunLineProgram(RunFileflag, "ghost\rfolder\r  \rreal\rxn", dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, Start() + Pass({"ghost", "folder", "real"}, "x"));
}

TEST(Fileflag, EnterAtTheSelectionChangesNothingAndLeavesAnEmptyLine) {
  TempDir dir;
  dir.Write("f", "1");
  FileSystem files(dir.path().string());
  ASSERT_TRUE(SetAttributeWord(files, "f", 0x07));
  auto run = RunLineProgram(RunFileflag, "f\r\rn", dir.path());
  EXPECT_EQ(run.output, Start() + Pass({"f"}, "\r\n"));
  EXPECT_NE(run.output.find("-->\r\n\r\nIs there another file ? "), std::string::npos);
  EXPECT_EQ(GetDosAttributes(files, "f"), 0x07);
}

TEST(Fileflag, OnlyLowerCaseKeysAct) {
  TempDir dir;
  dir.Write("f", "1");
  FileSystem files(dir.path().string());
  // Upper-case N, R and D do nothing; 'N' and Enter at the question go on.
  auto run = RunLineProgram(RunFileflag, "f\rRN f\rN\r f\rDyf\rnn", dir.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, Start() + Pass({"f"}, "R") + Pass({"f"}, "N") + Pass({"f"}, "D") + Pass({"f"}, "n"));
}

TEST(Fileflag, NormalTakesHiddenAndSystemToo) {
  TempDir dir;
  dir.Write("f", "1");
  FileSystem files(dir.path().string());
  ASSERT_TRUE(SetAttributeWord(files, "f", 0x27));
  RunLineProgram(RunFileflag, "f\rnn", dir.path());
  EXPECT_EQ(GetDosAttributes(files, "f"), 0x00);
}

TEST(Fileflag, DeleteFileDateSetsTheYearTo1980) {
  TempDir dir;
  dir.Write("old", "1");
  auto run = RunLineProgram(RunFileflag, "old\rdn", dir.path());
  EXPECT_EQ(run.output, Start() + Pass({"old"}, "d"));
  FileSystem files(dir.path().string());
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, "old");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Stamp()->date >> 9, 0);
}

TEST(Fileflag, EndOfInputEndsWithCodeSix) {
  TempDir dir;
  for (const char* keys : {"", "nothing\r", "\x03"}) {
    auto run = RunLineProgram(RunFileflag, keys, dir.path());
    EXPECT_EQ(run.code, 6) << keys;
  }
}

// --- The command line

struct CommandRun {
  int code;
  std::string out;
  std::string errors;
};

CommandRun Command(const TempDir& dir, std::vector<std::string> args) {
  FileSystem files(dir.path().string());
  FileStreams streams(files, "stdin", "stdout");
  int code = RunFileflagCommand(args, kFileflagInfo, files, streams);
  std::ifstream in(dir / "stdout", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return {code, out.str(), streams.errors()};
}

TEST(FileflagCommand, EachActionStoresWhatTheDialoguesActionStores) {
  const struct {
    const char* action;
    std::uint16_t word;  // as read back
    bool writable;
  } cases[] = {
      {"--read-only", 0x01, false}, {"--hidden", 0x02, true}, {"--system", 0x07, false},
      {"--archive", 0x20, true},    {"--normal", 0x00, true},
  };
  TempDir dir;
  dir.Write("a.txt", "1");
  dir.Write("b.txt", "22");
  FileSystem files(dir.path().string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    CommandRun run = Command(dir, {c.action, "a.txt", "b.txt"});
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
  RunLineProgram(RunFileflag, "c.txt\rrn", dir.path());
  Command(dir, {"--read-only", "a.txt"});
  EXPECT_EQ(GetDosAttributes(files, "c.txt"), GetDosAttributes(files, "a.txt"));
}

TEST(FileflagCommand, ZeroDateAndInfo) {
  TempDir dir;
  dir.Write("old.txt", std::string(1234, 'x'));
  dir.Write("new.txt", "1");
  EXPECT_EQ(Command(dir, {"--zero-date", "old.txt"}).code, 0);
  CommandRun one = Command(dir, {"--info", "old.txt"});
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out,
            "Year of the file ->      1980\nThe file's size is ->  1234\nThe attribute number of file ->0020\n"
            "This is a normal, archived file.\n");
  Command(dir, {"--system", "new.txt"});
  CommandRun two = Command(dir, {"--info", "old.txt", "new.txt"});
  EXPECT_EQ(two.code, 0);
  EXPECT_EQ(two.out.substr(0, 9), "old.txt:\n");
  EXPECT_NE(two.out.find("\nnew.txt:\nYear of the file ->"), std::string::npos) << two.out;
  EXPECT_NE(two.out.find("->0007\n This file is read-only & hidden\n"), std::string::npos) << two.out;
}

TEST(FileflagCommand, EveryFileThatFailsHasItsLineAndTheRestAreDone) {
  TempDir dir;
  dir.Write("a", "1");
  dir.Write("b", "1");
  std::filesystem::create_directory(dir / "folder");
  CommandRun run = Command(dir, {"--hidden", "a", "ghost", "folder", "b"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.errors, "fileflag: ghost: No such file or directory\nfileflag: folder: Is a directory\n");
  FileSystem files(dir.path().string());
  EXPECT_EQ(GetDosAttributes(files, "a"), 0x02);
  EXPECT_EQ(GetDosAttributes(files, "b"), 0x02);
}

TEST(FileflagCommand, ACommandLineItCannotTakeExitsTwo) {
  TempDir dir;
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
    CommandRun run = Command(dir, c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.errors, c.error);
  }
  EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "a"), 0x20);
}

// Devices and FIFOs are not files whose attributes the tools keep: refused
// as not found, their mode and date untouched, whoever the user.
TEST(FileflagCommand, OnlyRegularFilesAreChanged) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::vector<std::string> names{"fifo"};
  if (::geteuid() == 0 && ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("null");
  for (const char* action : {"--read-only", "--system", "--zero-date", "--info"}) {
    for (const std::string& name : names) {
      struct stat before {};
      ASSERT_EQ(::stat((dir / name).c_str(), &before), 0);
      CommandRun run = Command(dir, {action, name});
      EXPECT_EQ(run.code, 1) << action << " " << name;
      EXPECT_EQ(run.errors, "fileflag: " + name + ": No such file or directory\n");
      struct stat after {};
      ASSERT_EQ(::stat((dir / name).c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode) << action << " " << name;
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << action << " " << name;
    }
  }
}

}  // namespace
}  // namespace kestryn
