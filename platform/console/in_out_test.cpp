#include "platform/console/in_out.h"

#include <gtest/gtest.h>

#include "platform/console/keyboard.h"
#include "platform/console/stream_console.h"
#include "platform/posix/files.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

// Keys from a pipe, or typed at a UTF-8 terminal.
testing::LineConsole Console(std::string keys, bool terminal = false) {
  return testing::LineConsole(std::move(keys), ".", terminal);
}

struct EntryCase {
  const char* name;
  bool word;  // ReadWord, else ReadLine
  std::size_t n;
  std::string keys;
  std::string text;
  int ended_by;
  std::string echo;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class Entries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Entries, ReadAndEcho) {
  const EntryCase& c = GetParam();
  auto con = Console(c.keys);
  std::string text;
  int end = c.word ? con.io().ReadWord(text, c.n) : con.io().ReadLine(text, c.n);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(end, c.ended_by);
  EXPECT_EQ(con.output(), c.echo);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Entries,
    ::testing::Values(EntryCase{"LineKeepsBlanks", false, 66, " a b\r", " a b", 30, " a b"},
                      EntryCase{"LineDropsKeysPastTheLimit", false, 3, "abcdef\r", "abc", 30, "abc"},
                      EntryCase{"LineBackspace", false, 66, "ab\bc\r", "ac", 30, "ab\b \bc"},
                      EntryCase{"LineBackspaceOnEmpty", false, 66, "\ba\r", "a", 30, "a"},
                      EntryCase{"LineDeleteErasesAll", false, 66,
                                "ab\x7f"
                                "c\r",
                                "c", 30, "ab\b \b\b \bc"},
                      EntryCase{"LineEscErases", false, 66, "ab\x1b", "", 27, "ab\b \b\b \b"},
                      EntryCase{"LineStoresControlKeys", false, 66, "a\tb\r", "a\tb", 30, "a\tb"},
                      EntryCase{"WordSkipsBlanksAndEnter", true, 25, "  \r\r name rest", "name", ' ', "name"},
                      EntryCase{"WordEndsAtEnter", true, 25, "x.txt\r", "x.txt", 30, "x.txt"},
                      EntryCase{"WordEndsAtTab", true, 25, "ab\tc", "ab", 9, "ab"},
                      EntryCase{"WordEscBeforeTheWord", true, 25, "  \x1b", "", 27, ""},
                      EntryCase{"WordEscCancels", true, 33, "12\x1b", "", 27, "12\b \b\b \b"},
                      EntryCase{"WordBackspace", true, 33, "12\b3 ", "13", ' ', "12\b \b3"},
                      EntryCase{"WordLimit", true, 2, "abc ", "ab", ' ', "ab"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(InOut, BackspaceTakesAWholeUtf8CharacterInATerminal) {
  auto con = Console(
      "n\xc3\xa9\x7f"
      "e\r",
      /*terminal=*/true);
  std::string text;
  con.io().ReadLine(text, 66);
  EXPECT_EQ(text, "ne");
  EXPECT_EQ(con.output(), "n\xc3\xa9\b \be");
}

// In a terminal of another locale a key is one byte, whatever its value: a
// byte that would continue a UTF-8 character is a character of its own.
TEST(InOut, InAnotherLocaleEveryByteIsACharacter) {
  testing::LineConsole con(
      "n\xa9\x7f"
      "e\xe9\xa9\r",
      ".", /*terminal=*/true, /*utf8=*/false);
  std::string text;
  EXPECT_EQ(con.io().ReadLine(text, 3), 30);
  EXPECT_EQ(text, "ne\xe9");
  EXPECT_EQ(con.output(), "n\xa9\b \be\xe9");
}

// The limit of an entry counts the characters a terminal user types, and a
// character that does not fit is dropped whole, never cut to a stray byte.
TEST(InOut, TheLimitCountsWholeUtf8CharactersInATerminal) {
  struct Case {
    std::string keys;
    std::string text;
    std::string echo;
  };
  const Case cases[] = {
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\r", "\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"ab\xc3\xa9\xe2\x82\xac\r", "ab\xc3\xa9", "ab\xc3\xa9"},
      {"abc\xc3\xa9\bd\r", "abd", "abc\b \bd"},
  };
  for (const Case& c : cases) {
    auto con = Console(c.keys, /*terminal=*/true);
    std::string text;
    EXPECT_EQ(con.io().ReadLine(text, 3), 30);
    EXPECT_EQ(text, c.text) << c.keys;
    EXPECT_EQ(con.output(), c.echo) << c.keys;
  }
}

TEST(InOut, ScreenProgramsShowAUtf8CharacterAsItsCodePage437Glyph) {
  auto con = Console(
      "n\xc3\xa9\xe2\x82\xac\x7f"
      "a\r",
      /*terminal=*/true);
  con.io().SetScreenCp437(true);
  std::string text;
  con.io().ReadLine(text, 66);
  EXPECT_EQ(text,
            "n\xc3\xa9"
            "a");                           // the bytes as typed
  EXPECT_EQ(con.output(), "n\x82?\b \ba");  // é is 0x82; the euro sign has no glyph
  con.ClearOutput();
  con.io().WriteString(text + " \x82\xc3(");  // a lone code page 437 byte, a cut sequence
  EXPECT_EQ(con.output(),
            "n\x82"
            "a \x82\xc3(");
}

// A character typed at a UTF-8 terminal is one key at a one-key read: its
// code page 437 code, or '#' where it has none; echoed at once it shows as
// typed on a stream console, and as its glyph on the screen programs' cells.
TEST(InOut, AUtf8CharacterIsOneKeyEchoedAsTyped) {
  struct Case {
    std::string keys;
    bool screen_cp437;
    std::vector<int> codes;
    std::string echo;
  };
  const Case cases[] = {
      {"\xc3\xa9x", false, {0x82, 'x'}, "\xc3\xa9x"},
      {"\xe2\x82\xacx", false, {'#', 'x'}, "\xe2\x82\xacx"},
      {"\xc3\xa9x", true, {0x82, 'x'}, "\x82x"},
      {"\xe2\x82\xacx", true, {'#', 'x'}, "?x"},
  };
  for (const Case& c : cases) {
    auto con = Console(c.keys, /*terminal=*/true);
    con.io().SetScreenCp437(c.screen_cp437);
    std::vector<int> codes;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      codes.push_back(con.io().ReadKey());
      con.io().WriteChar(static_cast<unsigned char>(codes.back()));
    }
    EXPECT_EQ(codes, c.codes) << c.keys;
    EXPECT_EQ(con.output(), c.echo) << c.keys;
    EXPECT_THROW(con.io().ReadKey(), ProgramExit) << c.keys;  // no key is left, nor a phantom one
  }
  // The code written later, or to a file, is the code.
  auto con = Console("\xc3\xa9", /*terminal=*/true);
  int key = con.io().ReadKey();
  con.io().WriteChar('-');
  con.io().WriteChar(static_cast<unsigned char>(key));
  EXPECT_EQ(con.output(), "-\x82");
}

// Text typed in place of an input file (Esc at "in> ") keeps its bytes: a
// UTF-8 character reaches the converted text as typed, not as the code page
// 437 code that a one-key answer gets.
TEST(InOut, TypedTextKeepsItsUtf8Bytes) {
  auto con = Console("a\xc3\xa9\xe2\x82\xac\r", /*terminal=*/true);
  std::string text;
  for (int ch = con.io().ReadChar(); ch != 26; ch = con.io().ReadChar()) text.push_back(static_cast<char>(ch));
  EXPECT_EQ(text, "a\xc3\xa9\xe2\x82\xac\x1e");
}

// The line ends ReadChar gives for a file's bytes: CR LF, a lone CR and a
// lone LF each give one 30.
TEST(InOut, ReadCharOfAFileEndsALineAtCrLfLoneCrAndLoneLf) {
  testing::ScratchDir dir;
  FileSystem files(dir.str());
  const struct {
    std::string bytes;
    std::string chars;  // what ReadChar gives, up to and with the 26
  } cases[] = {
      {"a\r\nb",
       "a\x1e"
       "b\x1a"},
      {"a\rb",
       "a\x1e"
       "b\x1a"},
      {"a\nb",
       "a\x1e"
       "b\x1a"},
      {"a\n\rb",
       "a\x1e\x1e"
       "b\x1a"},
      {"a\r\n\nb",
       "a\x1e\x1e"
       "b\x1a"},
      {"a\r\r\n", "a\x1e\x1e\x1a"},
      {"\n", "\x1e\x1a"},
      {"", "\x1a"},
  };
  for (const auto& c : cases) {
    dir.Write("t.txt", c.bytes);
    testing::LineConsole console("", dir.str());
    InOut& io = console.io();
    io.UseInputFile(files.OpenInput("t.txt"), "t.txt");
    std::string got;
    for (int ch = 0; ch != kEndMark;) got.push_back(static_cast<char>(ch = io.ReadChar()));
    EXPECT_EQ(got, c.chars) << ::testing::PrintToString(c.bytes);
  }
}

// Typed text ends at Ctrl-Z from a pipe, and at a terminal, where Ctrl-Z
// stops the program, at Ctrl-D; from a pipe byte 4 is text. What follows
// the end is left for the next read.
TEST(InOut, TypedTextEndsAtCtrlDAtATerminalAndAtCtrlZFromAPipe) {
  const struct {
    bool terminal;
    std::string keys;
    std::string text;
    int next;
  } cases[] = {
      {true,
       "ab\x04"
       "cd",
       "ab", 'c'},
      {true,
       "ab\x1a"
       "cd",
       "ab", 'c'},  // the user's suspend key is another one
      {false,
       "ab\x04"
       "cd\x1a"
       "ef",
       "ab\x04"
       "cd",
       'e'},
  };
  for (const auto& c : cases) {
    auto con = Console(c.keys, c.terminal);
    std::string text;
    for (int ch = con.io().ReadChar(); ch != kEndMark; ch = con.io().ReadChar()) text.push_back(static_cast<char>(ch));
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(con.io().ReadKey(), c.next) << ::testing::PrintToString(c.keys);
  }
}

// The scan code after the 0 of an extended key goes to the very next read:
// a ReadKey takes it, any other read drops it, so it never answers a prompt
// that comes later.
TEST(InOut, TheSecondHalfOfAnExtendedKeyGoesOnlyToTheNextRead) {
  struct Case {
    const char* name;
    std::string keys;
    std::string reads;  // k ReadKey, l ReadLine, w ReadWord, b a BIOS key
    std::string got;
  };
  const Case cases[] = {
      {"ReadKey takes it", "\x1b[21~x", "kkk", "0 68 120"},
      {"ReadLine drops it", "\x1b[Aab\rx", "klk", "0 ab 120"},
      {"ReadWord drops it", "\x1b[21~name\rx", "kwk", "0 name 120"},
      {"a BIOS read drops it", "\x1b[21~qx", "kbk", "0 113 120"},
  };
  for (const Case& c : cases) {
    auto con = Console(c.keys, /*terminal=*/true);
    std::string got;
    for (char r : c.reads) {
      if (!got.empty()) got += ' ';
      std::string text;
      if (r == 'k') got += std::to_string(con.io().ReadKey());
      if (r == 'l') con.io().ReadLine(text, 66), got += text;
      if (r == 'w') con.io().ReadWord(text, 25), got += text;
      if (r == 'b') got += std::to_string(con.keys().ReadBiosKey().ch);
    }
    EXPECT_EQ(got, c.got) << c.name;
  }
}

TEST(InOut, ExtendedKeysArriveAsZeroThenScanCode) {
  auto con = Console("\x1b[Dx", /*terminal=*/true);
  EXPECT_EQ(con.io().ReadKey(), 0);
  EXPECT_EQ(con.io().ReadKey(), 75);
  EXPECT_EQ(con.io().ReadKey(), 'x');
}

TEST(StreamConsole, ControlCharactersShowAsGlyphsOnATerminal) {
  StringSink raw, glyphs;
  StreamConsole pipe(raw), terminal(glyphs, /*control_glyphs=*/true);
  for (unsigned char c : std::string("\x1b\x01\x1a\x7f\a\b\t\r\n"
                                     "a\x1e")) {
    pipe.PutChar(c);
    terminal.PutChar(c);
  }
  EXPECT_EQ(raw.text(),
            "\x1b\x01\x1a\x7f\a\b\t\r\n"
            "a\r\n");
  EXPECT_EQ(glyphs.text(),
            "\u2190\u263a\u2192\u2302\a\b\t\r\n"
            "a\r\n");
}

TEST(InOut, WriteNumberRightAligns) {
  auto con = Console("");
  con.io().WriteNumber(10, 5);
  con.io().WriteNumber(65535, 3);
  con.io().WriteLn();
  EXPECT_EQ(con.output(), "   1065535\r\n");
}

TEST(InOut, WriteStringStopsAtNul) {
  auto con = Console("");
  con.io().WriteString(std::string_view("ab\0cd", 5));
  EXPECT_EQ(con.output(), "ab");
}

}  // namespace
}  // namespace kestryn
