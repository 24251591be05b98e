#include "platform/console/line_input.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/text/byte_streams.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestryn {
namespace {

using Ends = LineInput::Ends;

std::vector<std::string> AllLines(const std::string& bytes, Ends ends) {
  ScriptedBytes source(bytes);
  TestLineInput in(source, false);
  std::vector<std::string> lines;
  for (;;) {
    LineInput::Line l = in.ReadLine(ends);
    if (l.ended_by_input && l.text.empty()) return lines;
    lines.push_back(l.text + (l.ended_by_input ? "<end>" : ""));
  }
}

struct LineCase {
  const char* bytes;
  Ends ends;
  std::vector<std::string> lines;
};

TEST(LineInputReads, SplitsLinesByTheirEnds) {
  const LineCase cases[] = {
      {"ab\ncd\n", Ends::kLineFeed, {"ab", "cd"}},
      {"ab\r\ncd", Ends::kLineFeed, {"ab\r", "cd<end>"}},
      {"\n\n", Ends::kLineFeed, {"", ""}},
      {"ab\r\ncd\r\n", Ends::kReturnOrLineFeed, {"ab", "cd"}},
      {"ab\rcd\ref\n", Ends::kReturnOrLineFeed, {"ab", "cd", "ef"}},
      {"ab\r\n\r\ncd", Ends::kReturnOrLineFeed, {"ab", "", "cd<end>"}},
      {"ab\n\ncd", Ends::kReturnOrLineFeed, {"ab", "", "cd<end>"}},
      {"\r\r\n", Ends::kReturnOrLineFeed, {"", ""}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(AllLines(c.bytes, c.ends), c.lines) << "input: " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(LineInputReads, AfterTheEndEveryReadIsEmpty) {
  ScriptedBytes source("x");
  TestLineInput in(source, false);
  EXPECT_EQ(in.ReadLine(Ends::kLineFeed).text, "x");
  for (int i = 0; i < 3; ++i) {
    LineInput::Line l = in.ReadLine(Ends::kLineFeed);
    EXPECT_TRUE(l.ended_by_input);
    EXPECT_EQ(l.text, "");
  }
  EXPECT_EQ(in.ReadKey(true), ByteSource::kEnd);
}

TEST(LineInputReads, KeyAfterCrLfLineSkipsTheLineFeed) {
  ScriptedBytes source("name\r\nk\n");
  TestLineInput in(source, false);
  EXPECT_EQ(in.ReadLine(Ends::kReturnOrLineFeed).text, "name");
  EXPECT_EQ(in.ReadKey(false), 'k');
  EXPECT_EQ(in.ReadKey(false), '\n');  // a lone LF is a key of its own
  EXPECT_EQ(in.ReadKey(false), ByteSource::kEnd);
}

// In a terminal an arrow or function key is one key, Esc: none of its bytes
// are left behind for the next read, or for the shell after the program.
TEST(LineInputReads, ATerminalKeyWithAnEscapeSequenceIsTakenWhole) {
  ScriptedBytes source(std::vector<std::string>{"\x1b[15~", "\x1b[A", "\x1b", "x"});
  TestLineInput in(source, /*terminal=*/true);
  EXPECT_EQ(in.ReadKey(true), 27);  // F5
  EXPECT_EQ(in.ReadKey(true), 27);  // Up
  EXPECT_EQ(in.ReadKey(true), 27);  // a lone Esc, then a pause
  EXPECT_EQ(in.ReadKey(true), 'x');
}

// A key is one keypress: at a UTF-8 terminal a character is taken whole (its
// code page 437 code), and a byte read to finish a key that turns out not to
// belong to it is the next key. From a stream, or in another locale, a key is
// a byte.
TEST(LineInputReads, AKeyIsTakenWholeAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::string> bytes;
    bool terminal;
    bool utf8;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"UTF-8 character", {"\xc3\xa9x"}, true, true, {0x82, 'x'}},
      {"no code page 437 code", {"\xe2\x82\xac\xf0\x9f\x99\x82"}, true, true, {'#', '#'}},
      {"a character cut short: its bytes",
       {"\xe2\x82"
        "a"},
       true,
       true,
       {0xe2, 0x82, 'a'}},
      {"Enter at once after Esc", {"\x1b\rx"}, true, true, {27, '\r', 'x'}},
      {"a letter at once after Esc", {"\x1bkb"}, true, true, {27, 'k', 'b'}},
      {"a control byte cuts a sequence: nothing of it is a key", {"\x1b[1\tx"}, true, true, {'\t', 'x'}},
      {"a mouse report is no key", {"\x1b[<0;3;4Mx\x1b[<0;3;4m"}, true, true, {'x'}},
      {"another locale", {"\xc3\xa9"}, true, false, {0xc3, 0xa9}},
      {"a stream", {"\xc3\xa9\x1b[A"}, false, true, {0xc3, 0xa9, 27, '[', 'A'}},
  };
  for (const Case& c : cases) {
    ScriptedBytes source(c.bytes);
    TestLineInput in(source, c.terminal, c.utf8);
    std::vector<int> keys;
    for (int k; (k = in.ReadKey(false)) != ByteSource::kEnd;) keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(LineInputReads, LongLinesComeWhole) {
  std::string big(100000, 'w');
  ScriptedBytes source(big + "\nnext\n");
  TestLineInput in(source, false);
  EXPECT_EQ(in.ReadLine(Ends::kLineFeed).text, big);
  EXPECT_EQ(in.ReadLine(Ends::kLineFeed).text, "next");
}

TEST(LineInputReads, FlushesBeforeEveryWait) {
  ScriptedBytes source("a\n");
  TestLineInput in(source, false);
  int waits = 0;
  in.SetBeforeWait([&] { ++waits; });
  in.ReadLine(Ends::kLineFeed);
  EXPECT_GT(waits, 0);
}

// Each read sets the mode it needs through the terminal it was given and
// puts the one it found back: the terminal's echo only for an echoed key (a
// line is echoed by the line input itself).
TEST(LineInputReads, EachReadSetsItsModeAndPutsThePreviousOneBack) {
  using Mode = TerminalControl::Mode;
  const struct {
    const char* what;
    void (*read)(LineInput&);
    std::vector<Mode> modes;
  } cases[] = {
      {"a line", [](LineInput& in) { in.ReadLine(Ends::kLineFeed); }, {Mode::kKeys, Mode::kKeys, Mode::kKeys}},
      {"a key with echo", [](LineInput& in) { in.ReadKey(true); }, {Mode::kKeys, Mode::kKeysEcho, Mode::kKeys}},
      {"a key without echo", [](LineInput& in) { in.ReadKey(false); }, {Mode::kKeys, Mode::kKeys, Mode::kKeys}},
  };
  for (const auto& c : cases) {
    ScriptedBytes source("name\n");
    RecordingTerminal terminal;
    terminal.SetMode(Mode::kKeys);
    LineInput in(source, terminal);
    EXPECT_TRUE(in.terminal());
    c.read(in);
    EXPECT_EQ(terminal.modes, c.modes) << c.what;
    EXPECT_EQ(terminal.discards, 0) << c.what;
  }
}

// At a terminal the line is edited with the user's keys (here the usual
// ones) and echoed by the program, so that it can be shown again after a
// stop; the end key ends it as Enter does.
TEST(LineInputEdits, TheEditingKeysChangeTheLineAndItsEcho) {
  const struct {
    const char* what;
    std::string typed;
    std::string text;
    std::string echo;
    bool end_key = false;
  } cases[] = {
      {"Enter", "ab\n", "ab", "ab\r\n"},
      {"a CR", "ab\r", "ab", "ab\r\n"},
      {"erase",
       "abc\x7f"
       "d\n",
       "abd", "abc\b \bd\r\n"},
      {"Backspace", "ab\bx\n", "ax", "ab\b \bx\r\n"},
      {"erase with nothing typed",
       "\x7f"
       "a\n",
       "a", "a\r\n"},
      {"a UTF-8 character erased whole", "a\xc3\xa9\x7f\n", "a", "a\xc3\xa9\b \b\r\n"},
      {"kill", "ab \xc3\xa9\x15x\n", "x", "ab \xc3\xa9\b \b\b \b\b \b\b \bx\r\n"},
      {"word erase", "ab cd  \x17x\n", "ab x", "ab cd  \b \b\b \b\b \b\b \bx\r\n"},
      {"word erase of the only word", "ab\x17\n", "", "ab\b \b\b \b\r\n"},
      {"an arrow dropped whole", "a\x1b[Db\n", "ab", "ab\r\n"},
      {"Esc dropped, the key typed with it kept",
       "\x1b"
       "kb2.c\n",
       "kb2.c", "kb2.c\r\n"},
      {"a mouse report dropped whole", "a\x1b[<0;3;4Mb\x1b[<0;3;4m\n", "ab", "ab\r\n"},
      {"controls dropped, a tab a blank", "a\x01\x1a\tb\n", "a b", "a b\r\n"},
      {"bytes that are no character", "a\xff\xc3(\n", "a(", "a(\r\n"},
      {"the end key", "ab\x04", "ab", "ab\r\n", true},
      {"the end key alone", "\x04", "", "\r\n", true},
  };
  for (const auto& c : cases) {
    ScriptedBytes source(c.typed);
    StringSink echo;
    TestLineInput in(source, /*terminal=*/true, /*utf8=*/true, &echo);
    const LineInput::Line line = in.ReadLine(Ends::kLineFeed);
    EXPECT_EQ(line.text, c.text) << c.what;
    EXPECT_EQ(echo.text(), c.echo) << c.what;
    EXPECT_EQ(line.ended_by_end_key, c.end_key) << c.what;
    EXPECT_FALSE(line.ended_by_input) << c.what;
  }
}

// The end key means nothing special from a pipe: byte 4 is text there.
TEST(LineInputEdits, FromAPipeNothingIsEditedOrEchoed) {
  ScriptedBytes source("a\x7f\x04\x15\n");
  StringSink echo;
  TestLineInput in(source, /*terminal=*/false, /*utf8=*/true, &echo);
  const LineInput::Line line = in.ReadLine(Ends::kLineFeed);
  EXPECT_EQ(line.text, "a\x7f\x04\x15");
  EXPECT_FALSE(line.ended_by_end_key);
  EXPECT_EQ(echo.text(), "");
}

TEST(LineInputReads, TypeAheadIsDroppedThroughTheTerminal) {
  ScriptedBytes source("k");
  RecordingTerminal terminal;
  LineInput in(source, terminal);
  in.DiscardTypeAhead();
  EXPECT_EQ(terminal.discards, 1);
  ScriptedBytes piped("k");
  TestLineInput stream(piped, false);
  stream.DiscardTypeAhead();  // nothing to drop, and no terminal touched
  EXPECT_EQ(stream.ReadKey(false), 'k');
}

}  // namespace
}  // namespace kestryn
