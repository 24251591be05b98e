#include "platform/console/keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/testing/byte_doubles.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

// How a console key reads in a table: "30", "ext72", "26", and a character
// typed beyond ASCII with its code point, "130=U+e9".
std::string Show(const ConsoleKey& k) {
  if (k.extended) return "ext" + std::to_string(k.scan);
  std::string s = std::to_string(k.code);
  if (k.text != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "=U+%x", static_cast<unsigned>(k.text));
    s += hex;
  }
  return s;
}

// Reads console keys as typed text is read, until the end mark, and writes
// each as text.
std::string ConsoleKeys(std::vector<std::string> chunks, bool terminal, bool utf8 = true) {
  ScriptedBytes source(std::move(chunks));
  Keyboard kb(source, {.terminal = terminal, .utf8 = utf8});
  std::string out;
  for (;;) {
    ConsoleKey k = kb.ReadConsoleKey(AtInputEnd::kGivesEndMark);
    if (!out.empty()) out += ' ';
    out += Show(k);
    if (k.end_of_input) return out;
  }
}

struct KeyCase {
  const char* name;
  std::vector<std::string> bytes;
  bool terminal;
  std::string keys;
  bool utf8 = true;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ConsoleKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTable, MapsBytesToDosKeys) {
  EXPECT_EQ(ConsoleKeys(GetParam().bytes, GetParam().terminal, GetParam().utf8), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleKeyTable,
    ::testing::Values(
        // Terminal: keys as a modern terminal sends them.
        KeyCase{"TermEnterCrOrLf", {"a\rb\nc\r\n"}, true, "97 30 98 30 99 30 26"},
        KeyCase{"TermCrLfThenLfIsTwoEnters", {"a\r\n\nb", "\r", "\n\n"}, true, "97 30 30 98 30 30 26"},
        KeyCase{"TermEraseKeysAreBackspace", {"\x7f\b"}, true, "8 8 26"},
        KeyCase{"TermDeleteKeyIs127", {"\x1b[3~"}, true, "127 26"},
        KeyCase{"TermArrowsAreZeroAndScan", {"\x1b[A\x1bOB\x1b[5~\x1b[24~"}, true, "ext72 ext80 ext73 ext134 26"},
        KeyCase{"TermLoneEscAfterAPause", {"\x1b", "x"}, true, "27 120 26"},
        KeyCase{"TermEscAtTheEnd", {"a\x1b"}, true, "97 27 26"},
        KeyCase{"TermUnknownSequenceSwallowed", {"\x1b[1;5Ax\x1b[Iy"}, true, "120 121 26"},
        // A UTF-8 character is one key: its code page 437 code, or '?'.
        KeyCase{"TermUtf8IsOneKey",
                {"\xc3\xa9\xc3\x9c"
                 "a"},
                true,
                "130=U+e9 154=U+dc 97 26"},
        KeyCase{"TermUtf8WithoutCp437Glyph", {"\xe2\x82\xac\xf0\x9f\x99\x82"}, true, "35=U+20ac 35=U+1f642 26"},
        KeyCase{"TermUtf8NeverAControlCode", {"\xe2\x99\xa5\xe2\x98\xba"}, true, "35=U+2665 35=U+263a 26"},
        KeyCase{"TermUtf8CutByAPause", {"\xe2\x82", "\xac"}, true, "226 130 172 26"},
        KeyCase{"TermUtf8CutShortIsItsBytes",
                {"\xc3"
                 "a\xe2\x82\r"},
                true,
                "195 97 226 130 30 26"},
        KeyCase{"TermOverlongFormIsItsBytes", {"\xc0\xaf\xed\xa0\x80"}, true, "192 175 237 160 128 26"},
        KeyCase{"TermLatin1LocaleByteByByte", {"\xc3\xa9\xe9"}, true, "195 169 233 26", false},
        // Stream: every byte a key, CR LF and LF alike.
        KeyCase{"StreamCrLfIsOneLineEnd", {"a\r\nb\nc\r\rd"}, false, "97 30 98 30 99 30 30 100 26"},
        KeyCase{"StreamBytesAsTheyStand", {std::string("\x1b[A\x7f\b\0", 6)}, false, "27 91 65 127 8 0 26"},
        KeyCase{"StreamUtf8ByteByByte", {"\xc3\xa9"}, false, "195 169 26"}),
    [](const auto& p) { return std::string(p.param.name); });

// The end of the input is no answer: a read for one ends the program
// (exit 6) at once, a read of typed text gets the end mark once first, and
// a BIOS key read ends it too.
TEST(Keyboard, ReadingPastTheEndEndsTheProgram) {
  auto ends = [](auto read) {
    try {
      read();
    } catch (const ProgramExit& e) {
      return e.code == kExitInterrupted;
    }
    return false;
  };
  for (bool terminal : {false, true}) {
    ScriptedBytes source("x");
    Keyboard kb(source, {.terminal = terminal});
    EXPECT_EQ(kb.ReadConsoleKey().code, 'x');
    EXPECT_TRUE(ends([&] { kb.ReadConsoleKey(); })) << "an answer at the end";
    ScriptedBytes text("y");
    Keyboard typed(text, {.terminal = terminal});
    EXPECT_EQ(typed.ReadConsoleKey(AtInputEnd::kGivesEndMark).code, 'y');
    EXPECT_EQ(typed.ReadConsoleKey(AtInputEnd::kGivesEndMark).code, 26);
    EXPECT_TRUE(ends([&] { typed.ReadConsoleKey(AtInputEnd::kGivesEndMark); })) << "text read past its end mark";
    ScriptedBytes none("");
    Keyboard bios(none, {.terminal = terminal});
    EXPECT_TRUE(ends([&] { bios.ReadBiosKey(); })) << "a BIOS key at the end";
  }
}

TEST(Keyboard, CtrlCEndsTheProgramInEveryReading) {
  for (bool terminal : {false, true}) {
    ScriptedBytes a("\x03");
    Keyboard console(a, {.terminal = terminal});
    EXPECT_THROW(console.ReadConsoleKey(), ProgramExit);
    ScriptedBytes b("\x03");
    Keyboard bios(b, {.terminal = terminal});
    EXPECT_THROW(bios.ReadBiosKey(), ProgramExit);
  }
}

TEST(Keyboard, CtrlCIsAnnouncedBeforeTheProgramEnds) {
  ScriptedBytes source("a\x03");
  Keyboard kb(source, {.terminal = true});
  int told = 0;
  kb.SetOnInterrupt([&] { ++told; });
  kb.ReadConsoleKey();
  EXPECT_EQ(told, 0);
  EXPECT_THROW(kb.ReadConsoleKey(), ProgramExit);
  EXPECT_EQ(told, 1);
}

TEST(Keyboard, BiosKeysAreDecodedFromAStreamToo) {
  ScriptedBytes source("\x1b[B\r\n q");
  Keyboard kb(source, {.terminal = false});
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{0, scan::kDown}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{13, 28}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{' ', 0}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{'q', 0}));
  EXPECT_THROW(kb.ReadBiosKey(), ProgramExit);
}

// Console reads and BIOS reads share one input: a byte the decoder read to
// see what followed an Esc, and the LF of a CR LF, belong to whichever read
// comes next. "c" reads a console key, "b" a BIOS key.
TEST(Keyboard, BothKindsOfReadShareOneInput) {
  struct Case {
    const char* name;
    std::vector<std::string> bytes;
    bool terminal;
    std::string reads;
    std::string keys;
  };
  const Case cases[] = {
      {"stream: the key after Esc goes to a console read", {"\x1bnyx"}, false, "bcb", "27 110 121"},
      {"stream: the key after Esc goes to a BIOS read", {"\x1bn"}, false, "bb", "27 110"},
      {"terminal: Enter after Esc goes to a console read", {"\x1b\ry"}, true, "bcb", "27 30 121"},
      {"stream: LF after a CR that a console read took", {"\r\nq"}, false, "cb", "30 113"},
      {"stream: LF after a CR that a BIOS read took", {"\r\nq"}, false, "bc", "13 113"},
      {"terminal: a control byte cutting a sequence short", {"\x1b[1\rq"}, true, "cb", "30 113"},
      {"stream: CR LF LF is two Enters to BIOS reads", {"\r\n\nq"}, false, "bbb", "13 13 113"},
      {"stream: an LF two reads after a CR is Enter", {"\rx\n"}, false, "bcb", "13 120 13"},
  };
  for (const Case& c : cases) {
    ScriptedBytes source(c.bytes);
    Keyboard kb(source, {.terminal = c.terminal});
    std::string got;
    for (char r : c.reads) {
      if (!got.empty()) got += ' ';
      got += std::to_string(r == 'c' ? kb.ReadConsoleKey().code : kb.ReadBiosKey().ch);
    }
    EXPECT_EQ(got, c.keys) << c.name;
  }
}

// Endless parameter bytes of one sequence: nothing of them is kept, and the
// keys that follow still decode.
TEST(Keyboard, AnEndlessSequenceIsDroppedWithoutGrowing) {
  std::string bytes = "\x1b[" + std::string(1'000'000, '1') + "\x1b[Bq";
  for (bool terminal : {true, false}) {
    ScriptedBytes source(bytes);
    Keyboard kb(source, {.terminal = terminal});
    EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{0, scan::kDown})) << terminal;
    EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{'q', 0})) << terminal;
  }
}

TEST(Keyboard, FlushesOutputOnlyBeforeBlocking) {
  ScriptedBytes source(std::vector<std::string>{"\x1b", "[A"});
  Keyboard kb(source, {.terminal = true});
  int waits = 0;
  kb.SetBeforeWait([&] { ++waits; });
  kb.ReadConsoleKey();  // the Esc: one blocking read, one timed read
  EXPECT_EQ(waits, 1);
}

}  // namespace
}  // namespace kestryn
