#include "platform/posix/command_interpreter.h"

#include <gtest/gtest.h>

namespace kestryn {
namespace {

TEST(CommandInterpreter, NamesOfTheInterpreter) {
  const struct {
    std::string_view path;
    bool is;
  } cases[] = {
      {"c:command.com", true},   {"C:COMMAND.COM", true},  {"c:\\command.com", true},
      {"C:\\Command.Com", true}, {"command.com", false},   {"c:/command.com", false},
      {"d:command.com", false},  {"c:command.exe", false}, {"c:command.com ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCommandInterpreter(c.path), c.is) << c.path;
}

TEST(CommandInterpreter, TailsSplitAtBlanksAndTabs) {
  const struct {
    std::string_view tail;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"one", {"one"}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"/x,y \"q r\"", {"/x,y", "\"q", "r\""}},  // no quoting: words as typed
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTail(c.tail), c.words) << "[" << c.tail << "]";
}

TEST(CommandInterpreter, WhatATailAsksFor) {
  using K = InterpreterJob::Kind;
  const struct {
    std::string_view tail;
    InterpreterJob job;
  } cases[] = {
      {"", {K::kShell, false, "", ""}},
      {"  ", {K::kShell, false, "", ""}},
      {"dir", {K::kShell, false, "", ""}},  // no /c: the interactive shell
      {"/cdir/w *.exe", {K::kDir, true, "*.exe", ""}},
      {"/cdir/w *.com", {K::kDir, true, "*.com", ""}},
      {"/C DIR *.TXT /W", {K::kDir, true, "*.TXT", ""}},
      {"/cdir", {K::kDir, false, "*.*", ""}},
      {"/cdir a*/p", {K::kDir, false, "a*", ""}},
      {"/cdir/w/x *.exe", {K::kDir, true, "*.exe", "", true}},
      {"/cdir *.exe /X", {K::kDir, false, "*.exe", "", true}},
      {"/cpause", {K::kPause, false, "", ""}},
      {"/c Pause", {K::kPause, false, "", ""}},
      {"/cecho hi  there", {K::kCommand, false, "", "echo hi  there"}},
      {"/c ls -l", {K::kCommand, false, "", "ls -l"}},
  };
  for (const auto& c : cases) {
    InterpreterJob got = ParseInterpreterTail(c.tail);
    EXPECT_EQ(got, c.job) << "[" << c.tail << "] gave kind " << static_cast<int>(got.kind) << " wide " << got.wide
                          << " pattern [" << got.pattern << "] command [" << got.command << "] executables "
                          << got.executables;
  }
}

TEST(CommandInterpreter, WildcardsIgnoreCase) {
  const struct {
    std::string_view pattern, name;
    bool match;
  } cases[] = {
      {"*.exe", "tool.exe", true},   {"*.exe", "TOOL.EXE", true}, {"*.EXE", "Tool.Exe", true},
      {"*.exe", "tool.exec", false}, {"*.exe", "exe", false},     {"*.exe", "a.b.exe", true},
      {"*.com", "tool.exe", false},  {"*.*", "README", true},     {"t?ol.*", "tool.c", true},
      {"t?ol.*", "tol.c", false},    {"*", "anything", true},     {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc d", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class DirListing : public ::testing::Test {
 protected:
  std::vector<DirEntry> entries_ = {
      {"zeta.exe", false, 1000}, {"ALPHA.EXE", false, 24}, {"notes.txt", false, 5},
      {".hidden.exe", false, 7}, {"bin.exe", true, 4096},  {"a-very-long-program-name.exe", false, 1},
      {"b.exe", false, 2},       {"c.exe", false, 3},      {"d.exe", false, 4},
  };
};

TEST_F(DirListing, WideFiveToARowSortedWithDirectoriesInBrackets) {
  std::string got = FormatDirListing("/home/u", entries_, "*.exe", true);
  EXPECT_EQ(got,
            " Directory of /home/u\r\n"
            "\r\n"
            "ALPHA.EXE       a-very-long-program-name.exe    b.exe           [bin.exe]       c.exe\r\n"
            "d.exe           zeta.exe\r\n"
            "         6 file(s)           1034 bytes\r\n");
}

TEST_F(DirListing, OneLinePerNameWithoutW) {
  std::string got = FormatDirListing("/d", entries_, "*.TXT", false);
  EXPECT_EQ(got,
            " Directory of /d\r\n"
            "\r\n"
            "notes.txt                             5\r\n"
            "         1 file(s)              5 bytes\r\n");
}

// With /x the programs of a Linux directory are listed too: every file with
// an execute bit, whatever its name, sorted in with the names that match;
// not a directory, not a hidden name.
TEST_F(DirListing, ExecutablesWithTheMatchingNames) {
  entries_.push_back({"run", false, 10, true});
  entries_.push_back({"script.sh", false, 20, true});
  entries_.push_back({"tools", true, 4096, true});
  entries_.push_back({".secret", false, 30, true});
  entries_.push_back({"data.bin", false, 40, false});
  EXPECT_EQ(FormatDirListing("/home/u", entries_, "*.exe", true, true, true),
            " Directory of /home/u\r\n"
            "\r\n"
            "ALPHA.EXE       a-very-long-program-name.exe    b.exe           [bin.exe]       c.exe\r\n"
            "d.exe           run             script.sh       zeta.exe\r\n"
            "         8 file(s)           1064 bytes\r\n");
  // Without /x, only the pattern counts.
  EXPECT_EQ(FormatDirListing("/home/u", entries_, "*.exe", true).find("run"), std::string::npos);
  // Nothing matching but a program: the program alone.
  EXPECT_EQ(
      FormatDirListing("/d", {{"run", false, 10, true}}, "*.exe", false, true, true),
      " Directory of /d\r\n\r\nrun                                  10\r\n         1 file(s)             10 bytes\r\n");
}

TEST_F(DirListing, NothingMatching) {
  EXPECT_EQ(FormatDirListing("/d", entries_, "*.com", true), " Directory of /d\r\n\r\nFile not found\r\n");
  EXPECT_EQ(FormatDirListing("/d", {}, "*.*", false), " Directory of /d\r\n\r\nFile not found\r\n");
}

// A name may hold any byte but the slash: its control characters show as
// glyphs, so a name can neither drive the terminal nor forge a line, and the
// columns still line up.
TEST(DirListingNames, ControlCharactersShowAsGlyphs) {
  const std::vector<DirEntry> entries = {
      {"a\x1b[2Jb.exe", false, 1}, {"bel\x07.exe", false, 2}, {"two\nlines.exe", false, 3}, {"z.exe", false, 4}};
  const struct {
    bool wide, utf8;
    std::string want;
  } cases[] = {
      {false, true,
       " Directory of /d\u25D9x\r\n\r\n"
       "a\u2190[2Jb.exe                            1\r\n"
       "bel\u2022.exe                              2\r\n"
       "two\u25D9lines.exe                         3\r\n"
       "z.exe                                 4\r\n"
       "         4 file(s)             10 bytes\r\n"},
      {true, true,
       " Directory of /d\u25D9x\r\n\r\n"
       "a\u2190[2Jb.exe      bel\u2022.exe        two\u25D9lines.exe   z.exe\r\n"
       "         4 file(s)             10 bytes\r\n"},
      {true, false,
       " Directory of /d?x\r\n\r\n"
       "a<[2Jb.exe      bel*.exe        two?lines.exe   z.exe\r\n"
       "         4 file(s)             10 bytes\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDirListing("/d\nx", entries, "*.exe", c.wide, c.utf8), c.want)
        << (c.wide ? "wide" : "long") << (c.utf8 ? " utf8" : " ascii");
}

}  // namespace
}  // namespace kestryn
