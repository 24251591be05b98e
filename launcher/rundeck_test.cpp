/*
 * Plays typed input, given as one string of bytes, through the launcher and compares the programs
 * it asked to run, its exit code and the exact bytes it wrote. A recording runner takes the place
 * of child processes and can be given failures to report. Since prompts, menu keys and kept words
 * draw on the same bytes, a script has to be read in step with the launcher: the same letter is a
 * menu key in one place and part of an answer in another. Input either counts as a terminal, which
 * echoes for itself, or as a stream, where the launcher echoes the menu key.
 */
#include "launcher/rundeck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "banners/maker_banner.h"
#include "platform/console/console_main.h"
#include "platform/posix/file_system.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/testing/system_support.h"

namespace kestryn {

// Readable calls in failure messages.
void PrintTo(const RecordingRunner::Call& c, std::ostream* os) {
  *os << "{\"" << c.path << "\", \"" << c.tail << "\"}";
}

namespace {

using Call = RecordingRunner::Call;

// The code is what the launcher returned or, when it ended by throwing ProgramExit, the code
// thrown.
struct Outcome {
  int code;
  std::vector<Call> calls;
  std::string screen;
};

// Paths missing from results report no failure, so most scripts leave the map out. With terminal
// false the typed answers never show in the screen text, but the menu key does, because the
// launcher writes it.
Outcome Dialogue(const std::string& script, const std::map<std::string, RunStatus, std::less<>>& results = {},
                 bool terminal = false) {
  ScriptedBytes source(script);
  TestLineInput input(source, terminal);
  StringSink out;
  RecordingRunner runner;
  runner.results = results;
  // This overload passes no file system, so the name prompt has no completion here.
  int code = CatchExit([&] { return RunRundeck(input, out, runner); });
  return {code, runner.calls, out.text()};
}

// Lays rows out as the launcher's Line does, each followed by CR LF. The parameter is generic
// because the boxes are arrays of different lengths.
std::string Rows(const auto& rows) {
  std::string s;
  for (std::string_view r : rows) s += std::string(r) + "\r\n";
  return s;
}

TEST(RundeckBoxes, RowsHaveTheirWidthsAndFrames) {
  for (std::string_view row : kRundeckNoteRows) EXPECT_EQ(row.size(), 66u) << row;
  // Rows are counted from 1 here, hence the r - 1 in the index.
  for (std::size_t r : {1u, 3u, 13u}) EXPECT_EQ(kRundeckNoteRows[r - 1], std::string(66, '-'));
  for (std::size_t r = 2; r <= 12; ++r) {
    // Row 3 is a rule of dashes inside the framed range, so it has no bars at its ends.
    if (r == 3) continue;
    EXPECT_EQ(kRundeckNoteRows[r - 1].front(), '|') << "row " << r;
    EXPECT_EQ(kRundeckNoteRows[r - 1].back(), '|') << "row " << r;
  }
  EXPECT_EQ(kRundeckNoteRows[1].substr(0, 23), "|      EXE/COM RUNDECK ");
  EXPECT_NE(kRundeckNoteRows[1][23], ' ') << "the credit starts in column 24";
  EXPECT_EQ(kRundeckNoteRows[11].find_first_not_of("| "), 22u) << "the signature starts in column 23";
  for (std::size_t r = 1; r <= 14; ++r) EXPECT_EQ(kRundeckMenuRows[r - 1].size(), 49u) << "row " << r;
  // The bottom row ends in a dash where the others close with a bar, so it is compared whole; 1 +
  // 48 gives the same 49 columns.
  EXPECT_EQ(kRundeckMenuRows[14], "|" + std::string(48, '-'));
}

// At a terminal the echo of Enter has already ended the answer's line: the
// line end written next only returns the carriage, so no empty line follows.
TEST(Rundeck, AnAnswerTypedAtATerminalIsNotFollowedByAnEmptyLine) {
  ScriptedBytes source("tool.exe\none\nq");
  TestLineInput input(source, /*terminal=*/true);
  StringSink out;
  RecordingRunner runner;
  EXPECT_EQ(CatchExit([&] { return RunRundeck(input, out, runner); }), 0);
  EXPECT_EQ(runner.calls, (std::vector<Call>{{"tool.exe", "one"}}));
  // Only the first answer's line end shrinks to a carriage return. The run after the second answer
  // clears the note of the echoed Enter, so two whole line ends come before the menu. No q appears
  // after the last prompt, since echoing it is the terminal's work.
  const std::string want = Rows(kShortBannerRows) + Rows(kRundeckNoteRows) +
                           "\r\nEnter the program name -->\rEnter the argument list -->" + "\r\n\r\n" +
                           Rows(kRundeckMenuRows) + " -->\r\n";
  EXPECT_EQ(out.text(), want);
}

// At a terminal the menu key is one keypress, however many bytes it sends:
// it quits, and nothing of it is left for the shell after the program.
TEST(Rundeck, AKeyOfSeveralBytesAtTheMenuIsOneKey) {
  for (std::string key : {"\xc3\xa9", "\xe2\x82\xac", "\x1b[A", "\x1b[21~"}) {
    const std::string script = "tool.exe\none\n" + key;
    ScriptedBytes source(script);
    TestLineInput input(source, /*terminal=*/true);
    StringSink out;
    RecordingRunner runner;
    EXPECT_EQ(CatchExit([&] { return RunRundeck(input, out, runner); }), 0);
    EXPECT_EQ(runner.calls, (std::vector<Call>{{"tool.exe", "one"}}));
    // The answers take 13 bytes, so with the two-byte key all 15 must be gone. Had the menu read
    // just the first byte, the launcher would still quit and only this count would show it.
    EXPECT_EQ(source.consumed(), script.size()) << ::testing::PrintToString(key);
  }
}

// Both answers come from one line: "one" is kept after the first word and answers the second
// prompt without a read, so q is still there for the menu.
TEST(Rundeck, FirstRunThenQuitWritesTheWholeScreen) {
  Outcome o = Dialogue("tool.exe one\nq");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.calls, (std::vector<Call>{{"tool.exe", "one"}}));
  const std::string want = Rows(kShortBannerRows) + Rows(kRundeckNoteRows) +
                           "\r\nEnter the program name -->\r\nEnter the argument list -->" + "\r\n\r\n" +
                           Rows(kRundeckMenuRows) + " -->q\r\n";
  EXPECT_EQ(o.screen, want);
}

TEST(Rundeck, MenuPromptsWriteTheirLineEnds) {
  const std::string menu = "\r\n\r\n" + Rows(kRundeckMenuRows) + " -->";
  Outcome o = Dialogue("tool.exe\none\nstwo\ndother.exe\nthree\nlmq");
  // After s come the key's own line end and the one that opens the prompt; after the answer come
  // two more, and then the two that open the menu. A listing adds one line end after the key's, a
  // shell none.
  const std::string tail = menu + "s\r\n\r\nEnter the argument list -->\r\n\r\n" + menu +
                           "d\r\n\r\nEnter the program name -->\r\nEnter the argument list -->\r\n\r\n" + menu +
                           "l\r\n\r\n" + menu + "m\r\n" + menu + "q\r\n";
  // Stops the test when the output is too short: the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(o.screen.size(), tail.size());
  EXPECT_EQ(o.screen.substr(o.screen.size() - tail.size()), tail);
}

TEST(Rundeck, DialoguesRunWhatWasTyped) {
  // The code defaults to 0, so only scripts that run out of input name another.
  struct Case {
    const char* name;
    std::string script;
    std::vector<Call> calls;
    int code = 0;
  };
  // One l makes three separate runs, in this order.
  const Call listing[] = {
      {"c:command.com", "/cdir/w/x *.exe"}, {"c:command.com", "/cdir/w *.com"}, {"c:command.com", "/cpause"}};
  // Together with the blank these make a line of 241 characters, which must come through uncut as
  // name and argument.
  const std::string long_word(40, 'p');
  const std::string long_arg(200, 'x');
  // In "tool.exe one two", s takes the kept "two" without a read, so the next byte, q, is a menu
  // key. With Ctrl-Z after "tool.exe" the rest of that line is dropped and nothing is kept, so
  // "stwo" is read whole as the argument and its s is no menu key. An empty name reaches the
  // runner not at all, hence no calls. "tool.exe" without a line end still answers its prompt; the
  // end of input is met at the next one, before anything has run.
  const Case cases[] = {
      {"two prompts", "tool.exe\none\nq", {{"tool.exe", "one"}}},
      {"CR LF lines", "tool.exe\r\none\r\nq", {{"tool.exe", "one"}}},
      {"again", "tool.exe\none\naaq", {{"tool.exe", "one"}, {"tool.exe", "one"}, {"tool.exe", "one"}}},
      {"same program, new list", "tool.exe\none\nstwo\nq", {{"tool.exe", "one"}, {"tool.exe", "two"}}},
      {"Enter alone keeps the list", "tool.exe\none\ns\nq", {{"tool.exe", "one"}, {"tool.exe", "one"}}},
      {"blanks empty the list", "tool.exe\none\ns  \t \nq", {{"tool.exe", "one"}, {"tool.exe", ""}}},
      {"different program", "tool.exe\none\ndother.exe\nthree\nq", {{"tool.exe", "one"}, {"other.exe", "three"}}},
      {"different program, Enter alone keeps both",
       "tool.exe\none\nd\n\nq",
       {{"tool.exe", "one"}, {"tool.exe", "one"}}},
      {"three words: the third answers s", "tool.exe one two\nsq", {{"tool.exe", "one"}, {"tool.exe", "two"}}},
      {"kept words answer d", "tool.exe one two three\ndq", {{"tool.exe", "one"}, {"two", "three"}}},
      {"kept word then a new line", "a.exe b c\ndnew\nq", {{"a.exe", "b"}, {"c", "new"}}},
      {"blanks before and between", "  \t tool.exe \t one  \nq", {{"tool.exe", "one"}}},
      {"listing", "tool.exe\none\nlq", {{"tool.exe", "one"}, listing[0], listing[1], listing[2]}},
      {"shell", "tool.exe\none\nmq", {{"tool.exe", "one"}, {"c:command.com", ""}}},
      {"upper-case A quits", "tool.exe\none\nA", {{"tool.exe", "one"}}},
      {"upper-case S quits", "tool.exe\none\nStwo\n", {{"tool.exe", "one"}}},
      {"Enter at the menu quits", "tool.exe\none\n\na", {{"tool.exe", "one"}}},
      {"a digit quits", "tool.exe\none\n1a", {{"tool.exe", "one"}}},
      {"empty name: the run fails quietly", "\n\naq", {}},
      {"long word and long line whole", long_word + " " + long_arg + "\nq", {{long_word, long_arg}}},
      {"Ctrl-Z ends its line, later lines are read",
       "tool.exe\x1a one\nstwo\naq",
       {{"tool.exe", "stwo"}, {"tool.exe", "stwo"}}},
      {"Ctrl-Z inside a word", "args.sh\x1ayy\nzz\naq", {{"args.sh", "zz"}, {"args.sh", "zz"}}},
      {"Ctrl-Z in a later answer",
       "tool.exe\none\nstwo\x1a"
       "three\naq",
       {{"tool.exe", "one"}, {"tool.exe", "two"}, {"tool.exe", "two"}}},
      {"Ctrl-Z at the menu quits",
       "tool.exe\none\n\x1a"
       "a",
       {{"tool.exe", "one"}}},
      // Input that has ended answers nothing: the program ends (exit 6)
      // where it waited, and runs nothing it was not told to.
      {"input ends at the first prompt", "", {}, kExitInterrupted},
      {"input ends after a prompt", "tool.exe", {}, kExitInterrupted},
      {"input ends at the menu", "tool.exe\none\n", {{"tool.exe", "one"}}, kExitInterrupted},
  };
  // Each script gets a launcher of its own, so no kept word or earlier answer carries over, and a
  // failed check does not stop the later cases.
  for (const Case& c : cases) {
    Outcome o = Dialogue(c.script);
    EXPECT_EQ(o.code, c.code) << c.name;
    EXPECT_EQ(o.calls, c.calls) << c.name;
  }
}

TEST(Rundeck, EnterAtTheMenuEchoesAsALineEnd) {
  // The third line feed is the menu key. The launcher echoes it as a whole line end and then
  // writes the one that follows any key, which makes two.
  Outcome o = Dialogue("tool.exe\none\n\n");
  const std::string tail = " -->\r\n\r\n";
  ASSERT_GE(o.screen.size(), tail.size());
  EXPECT_EQ(o.screen.substr(o.screen.size() - tail.size()), tail);
}

TEST(Rundeck, EmptyNameStillShowsTheMenu) {
  Outcome o = Dialogue("\n\nq");
  // Nothing may stand between the argument prompt and the menu: a failure message for the empty
  // name would break this match.
  EXPECT_NE(o.screen.find("Enter the argument list -->\r\n\r\n" + Rows(kRundeckMenuRows)), std::string::npos);
}

// A program that cannot be started is named with the reason on a line of
// its own, under the answer or the menu key; the menu follows as after any
// run. A run of no name at all says nothing.
TEST(Rundeck, AProgramThatCannotStartIsReportedInOneLine) {
  using K = RunStatus::Kind;
  // Keys are the paths as the launcher passes them, while the message shows the path held in the
  // status: "nosuch" is reported as "./nosuch".
  const std::map<std::string, RunStatus, std::less<>> results = {
      {"nosuch", {K::kFailedToStart, ENOENT, "./nosuch"}},
      {"notes.txt", {K::kFailedToStart, EACCES, "./notes.txt"}},
      {"c:command.com", {K::kFailedToStart, ENOENT, "/bin/no-shell"}},
  };
  // The first of these line ends closes the failure message, which is written without one; the
  // second leaves the empty line above the menu.
  const std::string menu = "\r\n\r\n" + Rows(kRundeckMenuRows) + " -->";
  const std::string not_found = "rundeck: ./nosuch: not found";
  const std::string no_shell = "rundeck: /bin/no-shell: not found";
  struct Case {
    const char* name;
    std::string script;
    bool terminal;
    std::string tail;  // the end of what was written
  };
  // A message starts a new line only if the cursor is not at the start of one. After a prompt read
  // from a stream it needs a line end first; after a menu key it does not, as the key's own has
  // been written. In the listing the first message follows a line end, but the second and third
  // each follow a message and so bring their own.
  const Case cases[] = {
      {"first run", "nosuch\n\nq", false, "Enter the argument list -->\r\n" + not_found + menu + "q\r\n"},
      // The terminal's echo of Enter has already begun a new line.
      {"first run at a terminal", "nosuch\n\nq", true, "Enter the argument list -->" + not_found + menu + "\r\n"},
      {"again", "nosuch\n\naq", false, menu + "a\r\n" + not_found + menu + "q\r\n"},
      {"different program", "tool.exe\n\ndnotes.txt\n\nq", false,
       "Enter the argument list -->\r\n\r\nrundeck: ./notes.txt: permission denied" + menu + "q\r\n"},
      {"the shell", "tool.exe\n\nmq", false, menu + "m\r\n" + no_shell + menu + "q\r\n"},
      {"each run of the listing", "tool.exe\n\nlq", false,
       menu + "l\r\n\r\n" + no_shell + "\r\n" + no_shell + "\r\n" + no_shell + menu + "q\r\n"},
      {"no name: nothing said", "\n\nq", false, "Enter the argument list -->" + menu + "q\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = Dialogue(c.script, results, c.terminal);
    EXPECT_EQ(o.code, 0);
    ASSERT_GE(o.screen.size(), c.tail.size()) << o.screen;
    EXPECT_EQ(o.screen.substr(o.screen.size() - c.tail.size()), c.tail);
  }
}

TEST(Rundeck, CtrlCFromAStreamInterrupts) {
  struct Case {
    const char* script;
    std::size_t runs;
  };
  // The first script is cut off at the name, before any run. The other two have had their first
  // run when the byte arrives, once as the menu key and once inside the new argument, which must
  // then not be run.
  for (Case c : {Case{"too\x03l.exe\n", 0}, Case{"tool.exe\none\n\x03", 1}, Case{"tool.exe\none\nstw\x03o\n", 1}}) {
    Outcome o = Dialogue(c.script);
    // Printed through PrintToString so that the control byte shows up readable in a failure
    // message.
    EXPECT_EQ(o.code, kExitAsSigint) << ::testing::PrintToString(std::string(c.script));
    EXPECT_EQ(o.calls.size(), c.runs) << ::testing::PrintToString(std::string(c.script));
  }
}

TEST(WordAnswers, KeepsWhatFollowsTheWord) {
  ScriptedBytes source("one two  three \nfour\n");
  TestLineInput input(source, false);
  WordAnswers answers(input);
  std::string v = "old";
  answers.Ask(v);
  EXPECT_EQ(v, "one");
  // Blanks right after the taken word are dropped, while those further on stay as typed.
  EXPECT_EQ(answers.pending(), "two  three ");
  answers.Ask(v);
  EXPECT_EQ(v, "two");
  EXPECT_EQ(answers.pending(), "three ");
  answers.Ask(v);
  EXPECT_EQ(v, "three");
  // The trailing blank must go as well: if it were kept, the next Ask would take an empty word
  // from it instead of reading a line.
  EXPECT_EQ(answers.pending(), "");
  // The first line is 15 characters and its line feed.
  EXPECT_EQ(source.consumed(), 16u) << "no second line read while words were kept";
  answers.Ask(v);
  EXPECT_EQ(v, "four");
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// Tab at "Enter the program name -->" at a terminal completes a program of
// the folder; the choices come under the line, then the prompt and the line.
TEST(RundeckNames, TabCompletesTheProgramName) {
  testing::ScratchDir dir;
  for (const char* n : {"tool", "tally", "notes.txt"}) dir.Write(n, "#!/bin/sh\n");
  // Execute permission is what makes a file a program here; notes.txt goes without, so "no" finds
  // no match.
  for (const char* n : {"tool", "tally"}) std::filesystem::permissions(dir / n, std::filesystem::perms::owner_all);
  FileSystem files(dir.str());
  struct Case {
    const char* name;
    std::string keys;
    std::string echo;  // of the program's line
    Call started;
  };
  // In the second case "t" fits both programs and cannot grow, so the choices are listed; the
  // added "o" leaves one match, which the last tab completes.
  const Case cases[] = {
      {"one match", "to\t x\n", "tool x\r\n", {"tool", "x"}},
      {"several", "t\t\to\t\n", "t\r\ntally  tool\r\nEnter the program name -->tool\r\n", {"tool", ""}},
      {"none: a file that is no program", "no\t\n", "no\r\n", {"no", ""}},
  };
  for (const Case& c : cases) {
    // The added line feed has two roles. Where "x" was kept it is the menu key and quits, leaving
    // q unread; in the other cases it is the empty argument line and q quits.
    ScriptedBytes source(c.keys + "\nq");
    StringSink out;
    // The input echoes into the same sink the launcher writes to, so prompt and typed line can be
    // matched as one piece of text.
    TestLineInput input(source, true, true, &out);
    RecordingRunner runner;
    EXPECT_EQ(CatchExit([&] { return RunRundeck(input, out, runner, &files); }), 0) << c.name;
    EXPECT_NE(out.text().find("Enter the program name -->" + c.echo), std::string::npos)
        << c.name << ": " << out.text();
    EXPECT_EQ(runner.calls, std::vector<Call>{c.started}) << c.name;
  }
}

// The argument list takes a tab as a blank, as before.
TEST(RundeckNames, TheArgumentListTakesATabAsABlank) {
  testing::ScratchDir dir;
  FileSystem files(dir.str());
  // The name is typed in full, so it does not matter that the folder is empty. The argument prompt
  // is asked without completion: its tab stays in the line and is skipped as a leading blank.
  ScriptedBytes source("tool\n\tx\nq");
  StringSink out;
  TestLineInput input(source, true, true, &out);
  RecordingRunner runner;
  EXPECT_EQ(CatchExit([&] { return RunRundeck(input, out, runner, &files); }), 0);
  EXPECT_EQ(runner.calls, (std::vector<Call>{Call{"tool", "x"}}));
}

}  // namespace
}  // namespace kestryn
