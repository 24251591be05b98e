#include "payroll/paydex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "banners/maker_banner.h"
#include "platform/console/console_main.h"
#include "platform/testing/line_console.h"
#include "platform/testing/posix_doubles.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

const std::string kBox =
    "\r\n"
    "**************Enter your choice below*****************\r\n"
    "*                                                    *\r\n"
    "*  c - calculate losttime amounts                    *\r\n"
    "*  d - run another program                           *\r\n"
    "*  q - quit                                          *\r\n"
    "*                                                    *\r\n"
    "******************************************************\r\n";

const std::string kRunMenu =
    "\r\n"
    "Do you wish to run:\r\n"
    " d - DBASE.EXE (with PAYROLL being the payroll info file)\r\n"
    " f - another file\r\n"
    " s - shell out to DOS\r\n";

struct Session {
  int code;
  std::string out;
  std::vector<RecordingRunner::Call> calls;
};

Session RunWith(std::vector<std::string> keys, bool terminal = false,
                const std::map<std::string, RunStatus, std::less<>>& results = {}) {
  testing::LineConsole console(std::move(keys), ".", terminal);
  RecordingRunner runner;
  runner.results = results;
  int code = CatchExit([&] { return RunPaydex(console.io(), runner); });
  return {code, console.output(), runner.calls};
}

std::string StartUp() {
  std::string s;
  for (auto row : kShortBannerRows) s += std::string(row) + "\r\n";
  return s + "\r\n";
}

TEST(Paydex, StartsWithBannerNoticesAndTheBox) {
  Session s = RunWith({"q"});
  EXPECT_EQ(s.code, 0);
  ASSERT_TRUE(s.out.starts_with(StartUp())) << s.out;
  std::string rest = s.out.substr(StartUp().size());
  // The legal notice (37 characters) and the town after five blanks (19).
  std::size_t eol = rest.find("\r\n");
  EXPECT_EQ(eol, 37u);
  std::string town = rest.substr(eol + 2, 19);
  EXPECT_TRUE(town.starts_with("     ") && town[5] != ' ') << town;
  EXPECT_EQ(rest.substr(eol + 2 + 19), kBox);  // q writes nothing more
}

TEST(Paydex, MainMenuKeysAreNotShownAndOthersRedrawTheBox) {
  Session s = RunWith({"xCDQ\r q"});
  EXPECT_EQ(s.code, 0);
  std::string after_start = s.out.substr(s.out.find(kBox));
  std::string boxes;
  for (int i = 0; i < 7; ++i) boxes += kBox;
  EXPECT_EQ(after_start, boxes);
  EXPECT_TRUE(s.calls.empty());
}

TEST(Paydex, RunMenuStartsTheChosenProgram) {
  Session s = RunWith({"dx",                // nothing named yet: nothing started
                       "dd", "dz",          // dbase.exe, then again on another key
                       "ds",                // the command interpreter
                       "df  tool.exe\r",    // a typed name
                       "dD",                // a capital: the last name again
                       "df", "\x1b", "dz",  // Esc leaves the name empty
                       "q"});
  EXPECT_EQ(s.code, 0);
  const std::vector<RecordingRunner::Call> expected = {
      {"dbase.exe", ""}, {"dbase.exe", ""}, {"c:command.com", ""}, {"tool.exe", ""}, {"tool.exe", ""},
  };
  EXPECT_EQ(s.calls, expected);
}

TEST(Paydex, RunMenuDialogue) {
  Session s = RunWith({"ds", "df  ab.exe\r", "q"});
  std::string expected = StartUp();
  std::string start_rest = s.out.substr(expected.size());
  std::string dialogue = start_rest.substr(start_rest.find(kBox));
  EXPECT_EQ(dialogue,
            kBox + kRunMenu + "s\r\n" + kBox + kRunMenu + "f\r\nEnter the name of the program -->ab.exe\r\n" + kBox);
}

// A program that cannot be started is named with the reason, under the
// run menu's answer; the box follows after an empty line, as after a
// report. Nothing named yet, nothing is said.
TEST(Paydex, AProgramThatCannotStartIsReported) {
  using K = RunStatus::Kind;
  const std::map<std::string, RunStatus, std::less<>> results = {
      {"dbase.exe", {K::kFailedToStart, ENOENT, "./dbase.exe"}},
      {"notes.txt", {K::kFailedToStart, EACCES, "./notes.txt"}},
      {"c:command.com", {K::kFailedToStart, ENOENT, "/bin/no-shell"}},
  };
  Session s = RunWith({"dx", "dd", "dfnotes.txt\r", "ds", "q"}, false, results);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.out.substr(s.out.find(kBox)),
            kBox + kRunMenu + "x\r\n" + kBox + kRunMenu + "d\r\npaydex: ./dbase.exe: not found\r\n" + kBox + kRunMenu +
                "f\r\nEnter the name of the program -->notes.txt\r\npaydex: ./notes.txt: permission denied\r\n" + kBox +
                kRunMenu + "s\r\npaydex: /bin/no-shell: not found\r\n" + kBox);
}

TEST(Paydex, CalculationFromTheMenuThenTheBoxAgain) {
  Session s = RunWith({"c8\r8\rm0yn", "q"});
  EXPECT_EQ(s.code, 0);
  EXPECT_NE(s.out.find(kBox + "\r\nHourly wage"), std::string::npos);
  EXPECT_TRUE(s.out.ends_with("Daily Tax Table used\r\n" + kBox)) << s.out;
}

// At a UTF-8 terminal a character of several bytes is one key at both menus:
// one redraw of the main menu, one answer (echoed as typed) at the run menu.
TEST(Paydex, AKeyOfSeveralBytesIsOneKeyAtTheMenus) {
  struct Case {
    std::string keys;
    std::string dialogue;
    std::vector<RecordingRunner::Call> calls;
  };
  const Case cases[] = {
      {"\xc3\xa9q", kBox + kBox, {}},
      {"\xe2\x82\xacq", kBox + kBox, {}},
      {"dd"
       "d\xc3\xa9q",
       kBox + kRunMenu + "d\r\n" + kBox + kRunMenu + "\xc3\xa9\r\n" + kBox,
       {{"dbase.exe", ""}, {"dbase.exe", ""}}},
  };
  for (const Case& c : cases) {
    Session s = RunWith({c.keys}, /*terminal=*/true);
    EXPECT_EQ(s.code, 0) << c.keys;
    EXPECT_EQ(s.out.substr(s.out.find(kBox)), c.dialogue) << c.keys;
    EXPECT_EQ(s.calls, c.calls) << c.keys;
  }
}

TEST(Paydex, InterruptedOrOutOfInput) {
  EXPECT_EQ(RunWith({"c12\x03"}).code, 6);  // Ctrl-C in an entry
  EXPECT_EQ(RunWith({"d\x03"}).code, 6);    // Ctrl-C at the run menu
  EXPECT_EQ(RunWith({"x"}).code, 6);        // the input ends at the menu
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// Tab at "Enter the name of the program -->" at a terminal completes the
// programs (and folders) of the folder; the choices come under the line.
TEST(PaydexNames, TabCompletesAProgramName) {
  testing::ScratchDir dir;
  for (const char* n : {"tool", "tally", "notes.txt"}) dir.Write(n, "#!/bin/sh\n");
  for (const char* n : {"tool", "tally"}) std::filesystem::permissions(dir / n, std::filesystem::perms::owner_all);
  struct Case {
    const char* name;
    std::string keys;
    std::string answer;  // as the line shows it
    std::string started;
  };
  const Case cases[] = {
      {"one match", "to\t\r", "tool", "tool"},
      {"several", "t\t\to\t\r", "t\r\ntally  tool\r\nEnter the name of the program -->tool", "tool"},
      {"none: a file that is no program", "no\t\r", "no", "no"},
  };
  for (const Case& c : cases) {
    testing::LineConsole console(std::vector<std::string>{"df", c.keys, "q"}, dir.str(), /*terminal=*/true);
    RecordingRunner runner;
    EXPECT_EQ(CatchExit([&] { return RunPaydex(console.io(), runner); }), 0) << c.name;
    EXPECT_NE(console.output().find("f\r\nEnter the name of the program -->" + c.answer + "\r\n"), std::string::npos)
        << c.name << ": " << console.output();
    EXPECT_EQ(runner.calls, (std::vector<RecordingRunner::Call>{{c.started, ""}})) << c.name;
  }
}

}  // namespace
}  // namespace kestryn
