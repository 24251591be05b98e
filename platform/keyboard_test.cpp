#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/program_exit.h"

namespace kestryn {
namespace {

// Reads console keys until the end mark and writes each as text:
// "30", "ext72", "26".
std::string ConsoleKeys(std::vector<std::string> chunks, bool terminal) {
  ScriptedBytes source(std::move(chunks));
  Keyboard kb(source, terminal);
  std::string out;
  for (;;) {
    ConsoleKey k = kb.ReadConsoleKey();
    if (!out.empty()) out += ' ';
    out += k.extended ? "ext" + std::to_string(k.scan) : std::to_string(k.code);
    if (k.end_of_input) return out;
  }
}

struct KeyCase {
  const char* name;
  std::vector<std::string> bytes;
  bool terminal;
  std::string keys;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }


class ConsoleKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTable, MapsBytesToDosKeys) {
  EXPECT_EQ(ConsoleKeys(GetParam().bytes, GetParam().terminal), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleKeyTable,
    ::testing::Values(
        // Terminal: keys as a modern terminal sends them.
        KeyCase{"TermEnterCrOrLf", {"a\rb\nc\r\n"}, true, "97 30 98 30 99 30 26"},
        KeyCase{"TermEraseKeysAreBackspace", {"\x7f\b"}, true, "8 8 26"},
        KeyCase{"TermDeleteKeyIs127", {"\x1b[3~"}, true, "127 26"},
        KeyCase{"TermArrowsAreZeroAndScan", {"\x1b[A\x1bOB\x1b[5~\x1b[24~"}, true, "ext72 ext80 ext73 ext134 26"},
        KeyCase{"TermLoneEscAfterAPause", {"\x1b", "x"}, true, "27 120 26"},
        KeyCase{"TermEscAtTheEnd", {"a\x1b"}, true, "97 27 26"},
        KeyCase{"TermUnknownSequenceSwallowed", {"\x1b[1;5Ax\x1b[Iy"}, true, "120 121 26"},
        KeyCase{"TermUtf8PassesUnchanged", {"\xc3\xa9"}, true, "195 169 26"},
        // Stream: every byte a key, CR LF and LF alike.
        KeyCase{"StreamCrLfIsOneLineEnd", {"a\r\nb\nc\r\rd"}, false, "97 30 98 30 99 30 30 100 26"},
        KeyCase{"StreamBytesAsTheyStand", {std::string("\x1b[A\x7f\b\0", 6)}, false, "27 91 65 127 8 0 26"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Keyboard, ReadingPastTheEndEndsTheProgram) {
  for (bool terminal : {false, true}) {
    ScriptedBytes source("x");
    Keyboard kb(source, terminal);
    EXPECT_EQ(kb.ReadConsoleKey().code, 'x');
    EXPECT_EQ(kb.ReadConsoleKey().code, 26);
    try {
      kb.ReadConsoleKey();
      ADD_FAILURE() << "no exit after the end mark";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, kExitInterrupted);
    }
  }
}

TEST(Keyboard, CtrlCEndsTheProgramInEveryReading) {
  for (bool terminal : {false, true}) {
    ScriptedBytes a("\x03");
    Keyboard console(a, terminal);
    EXPECT_THROW(console.ReadConsoleKey(), ProgramExit);
    ScriptedBytes b("\x03");
    Keyboard bios(b, terminal);
    EXPECT_THROW(bios.ReadBiosKey(), ProgramExit);
  }
}

TEST(Keyboard, CtrlCIsAnnouncedBeforeTheProgramEnds) {
  ScriptedBytes source("a\x03");
  Keyboard kb(source, true);
  int told = 0;
  kb.SetOnInterrupt([&] { ++told; });
  kb.ReadConsoleKey();
  EXPECT_EQ(told, 0);
  EXPECT_THROW(kb.ReadConsoleKey(), ProgramExit);
  EXPECT_EQ(told, 1);
}

TEST(Keyboard, BiosKeysAreDecodedFromAStreamToo) {
  ScriptedBytes source("\x1b[B\r\n q");
  Keyboard kb(source, false);
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{0, scan::kDown}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{13, 28}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{' ', 0}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{'q', 0}));
  EXPECT_EQ(kb.ReadBiosKey(), (KeyEvent{26, 0}));
  EXPECT_THROW(kb.ReadBiosKey(), ProgramExit);
}

TEST(Keyboard, FlushesOutputOnlyBeforeBlocking) {
  ScriptedBytes source(std::vector<std::string>{"\x1b", "[A"});
  Keyboard kb(source, true);
  int waits = 0;
  kb.SetBeforeWait([&] { ++waits; });
  kb.ReadConsoleKey();  // the Esc: one blocking read, one timed read
  EXPECT_EQ(waits, 1);
}

}  // namespace
}  // namespace kestryn
