#include "filetools/fileflag.h"

#include <gtest/gtest.h>

#include "banners/maker_banner.h"
#include "filetools/dos_files.h"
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
  CheckedFile file = OpenExistingFile(files, "old");
  ASSERT_TRUE(file.opened());
  EXPECT_EQ(file.file->Stamp()->date >> 9, 0);
}

TEST(Fileflag, EndOfInputEndsWithCodeSix) {
  TempDir dir;
  for (const char* keys : {"", "nothing\r", "\x03"}) {
    auto run = RunLineProgram(RunFileflag, keys, dir.path());
    EXPECT_EQ(run.code, 6) << keys;
  }
}

}  // namespace
}  // namespace kestryn
