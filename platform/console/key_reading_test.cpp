// Every reader of keys over the one KeyReader, on the same typing: what the
// keyboard's console and BIOS reads, the line input's key and its edited line
// make of it at a terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/line_input.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  // The blank goes in only once s has text, so an empty list gives an empty string and a single
  // part stands alone.
  for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
  return s;
}

std::string ConsoleReads(const std::vector<std::string>& chunks) {
  ScriptedBytes source(chunks);
  Keyboard kb(source, {.terminal = true, .utf8 = true});
  std::vector<std::string> keys;
  for (;;) {
    // Asking for the end mark lets the loop stop on a flag instead of an exception. The flag is
    // tested, not the code 26, so a typed Ctrl-Z would still count as a key.
    const ConsoleKey k = kb.ReadConsoleKey(AtInputEnd::kGivesEndMark);
    if (k.end_of_input) return Join(keys);
    keys.push_back(k.extended ? "ext" + std::to_string(k.scan) : std::to_string(k.code));
  }
}

std::string BiosReads(const std::vector<std::string>& chunks) {
  ScriptedBytes source(chunks);
  Keyboard kb(source, {.terminal = true, .utf8 = true});
  // Declared outside the try, so the keys gathered so far survive the ProgramExit that ReadBiosKey
  // throws at the end of the input.
  std::vector<std::string> keys;
  try {
    for (;;) {
      const KeyEvent k = kb.ReadBiosKey();
      keys.push_back(k.ch == 0 ? "ext" + std::to_string(k.scan) : std::to_string(k.ch));
    }
  } catch (const ProgramExit&) {
    return Join(keys);
  }
}

std::string LineKeyReads(const std::vector<std::string>& chunks) {
  ScriptedBytes source(chunks);
  TestLineInput in(source, /*terminal=*/true);
  std::vector<std::string> keys;
  // ReadKey gives no scan code, so an arrow is a plain 27 in this list.
  for (int k; (k = in.ReadKey(false)) != ByteSource::kEnd;) keys.push_back(std::to_string(k));
  return Join(keys);
}

std::string EditedLine(const std::vector<std::string>& chunks) {
  ScriptedBytes source(chunks);
  TestLineInput in(source, /*terminal=*/true);
  return in.ReadLine(LineInput::Ends::kLineFeed).text;
}

struct Typing {
  const char* name;
  std::vector<std::string> chunks;  // a pause after each
  // The first three hold decimal codes split by blanks, an extended key as ext and its scan code;
  // Enter is 30 to the console and 13 to the other two. The last is the text itself, without its
  // Enter.
  std::string console, bios, line_key, line;
};
void PrintTo(const Typing& t, std::ostream* os) { *os << t.name; }

class EveryKeyReader : public ::testing::TestWithParam<Typing> {};

// Each reader gets a fresh source with the same chunks, so none takes another's bytes, and EXPECT
// lets the later readers run after a mismatch.
TEST_P(EveryKeyReader, ReadsTheSameKeys) {
  const Typing& t = GetParam();
  EXPECT_EQ(ConsoleReads(t.chunks), t.console) << "Keyboard::ReadConsoleKey";
  EXPECT_EQ(BiosReads(t.chunks), t.bios) << "Keyboard::ReadBiosKey";
  EXPECT_EQ(LineKeyReads(t.chunks), t.line_key) << "LineInput::ReadKey";
  EXPECT_EQ(EditedLine(t.chunks), t.line) << "LineInput::ReadLine";
}

// A whole U+00E9 is the code page 437 code 130 to the key readers, while the edited line keeps its
// bytes c3 a9. Cut by a pause it is two keys, 195 and 169, and the line editor drops both because
// NextKey hands it no character with them.
INSTANTIATE_TEST_SUITE_P(
    Typings, EveryKeyReader,
    ::testing::Values(
        // Esc and a letter in one burst (fast typing, a paste): both keys.
        Typing{"EscThenLettersAtOnce",
               {"\x1b"
                "kb\r"},
               "27 107 98 30",
               "27 107 98 13",
               "27 107 98 13",
               "kb"},
        Typing{"EscThenAPause", {"\x1b", "kb\r"}, "27 107 98 30", "27 107 98 13", "27 107 98 13", "kb"},
        Typing{"EscEsc", {"\x1b\x1bk\r"}, "27 27 107 30", "27 27 107 13", "27 27 107 13", "k"},
        Typing{"AnArrow", {"\x1b[Ax\r"}, "ext72 120 30", "ext72 120 13", "27 120 13", "x"},
        Typing{"AnArrowCutByAPause", {"\x1b[", "Ax\r"}, "65 120 30", "65 120 13", "65 120 13", "Ax"},
        Typing{"AFunctionKeyAcrossTheWait", {"\x1b[15~", "x\r"}, "ext63 120 30", "ext63 120 13", "27 120 13", "x"},
        Typing{"AUtf8Character", {"\xc3\xa9\r"}, "130 30", "130 13", "130 13", "\xc3\xa9"},
        Typing{"AUtf8CharacterCutByAPause", {"\xc3", "\xa9\r"}, "195 169 30", "195 169 13", "195 169 13", ""},
        Typing{"MouseReportsAreNoKeys",
               {"a\x1b[<0;3;4Mb\x1b[<0;3;4m\x1b[M !!\r"},
               "97 98 30",
               "97 98 13",
               "97 98 13",
               "ab"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestryn
