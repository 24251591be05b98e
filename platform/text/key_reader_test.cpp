#include "platform/text/key_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/byte_doubles.h"
#include "platform/text/byte_streams.h"

namespace kestryn {
namespace {

// A key as a table shows it: "a", "Esc", "Enter", "ext72", "U+e9=130",
// "byte195", "click(l)@r4c11", "release@r4c11", "wheel-up@r0c0"; a key that
// is one byte as typed shows that byte when it is not what the key reads as
// ("Enter/10" for an LF).
std::string Show(const KeyReader::Key& k) {
  const KeyEvent& e = k.event;
  char buf[64];
  if (e.is_mouse()) {
    static constexpr const char* kKinds[] = {"", "click", "release", "wheel-up", "wheel-down"};
    static constexpr const char* kButtons[] = {"(l)", "(m)", "(r)"};
    const bool press = e.mouse.kind == MouseReport::kPress;
    std::snprintf(buf, sizeof buf, "%s%s@r%dc%d", kKinds[e.mouse.kind], press ? kButtons[e.mouse.button] : "",
                  e.mouse.row, e.mouse.col);
    return buf;
  }
  std::string s;
  if (e.text != 0) {
    std::snprintf(buf, sizeof buf, "U+%x=%d", static_cast<unsigned>(e.text), e.ch);
    s = buf;
  } else if (e.ch == 0) {
    s = "ext" + std::to_string(e.scan);
  } else if (e.ch == 27) {
    s = "Esc";
  } else if (e.ch == 13 && e.scan == 28) {
    s = "Enter";
  } else if (e.ch == 8 && e.scan == 14) {
    s = "Erase";
  } else if (e.ch > 32 && e.ch < 127 && e.scan == 0) {
    s = std::string(1, static_cast<char>(e.ch));
  } else {
    s = "byte" + std::to_string(e.ch);
  }
  if (k.byte >= 0 && !(e.ch == k.byte && e.scan == 0) && k.byte != 27) s += "/" + std::to_string(k.byte);
  return s;
}

struct ReadCase {
  const char* name;
  std::vector<std::string> chunks;  // each chunk's end is a pause in typing
  KeyReader::Options options;
  bool with_mouse;
  std::string keys;  // every key until the input ends
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::string ReadAll(const ReadCase& c) {
  ScriptedBytes source(c.chunks);
  KeyReader reader(source, c.options);
  std::string out;
  while (const std::optional<KeyReader::Key> k = reader.Next(c.with_mouse)) {
    if (!out.empty()) out += ' ';
    out += Show(*k);
  }
  EXPECT_TRUE(reader.ended());
  EXPECT_FALSE(reader.Next(c.with_mouse)) << "a key after the end";
  return out;
}

class KeyReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(KeyReaderTable, ChunksToKeys) { EXPECT_EQ(ReadAll(GetParam()), GetParam().keys); }

constexpr KeyReader::Options kTerminal{.utf8 = true, .pair_cr_lf = true};
constexpr KeyReader::Options kOtherLocale{.utf8 = false, .pair_cr_lf = true};
constexpr KeyReader::Options kUnpaired{.utf8 = true, .pair_cr_lf = false};

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyReaderTable,
    ::testing::Values(
        ReadCase{"PlainBytes", {"ab c"}, kTerminal, false, "a b byte32 c"},
        ReadCase{"EnterEraseTabAndTheirBytes",
                 {"\r\n\n\x7f\b\t"},
                 kTerminal,
                 false,
                 "Enter/13 Enter/10 Erase/127 Erase/8 byte9/9"},
        ReadCase{"CrLfUnpaired", {"\r\n"}, kUnpaired, false, "Enter/13 Enter/10"},
        ReadCase{"CrLfPairedAcrossAPause", {"\r", "\nx"}, kTerminal, false, "Enter/13 x"},
        ReadCase{"ArrowsInOneBurst", {"\x1b[A\x1bOB\x1b[3~"}, kTerminal, false, "ext72 ext80 ext83"},
        ReadCase{"ArrowCutByAPauseIsDropped", {"\x1b[", "Ax"}, kTerminal, false, "A x"},
        ReadCase{"LoneEscThenAPause", {"\x1b", "k"}, kTerminal, false, "Esc k"},
        // No program has an Alt key: Esc and a key at once are both keys.
        ReadCase{"EscThenALetterInOneBurst",
                 {"\x1b"
                  "kb2.c"},
                 kTerminal,
                 false,
                 "Esc k b 2 . c"},
        ReadCase{"EscThenADigitAndASign",
                 {"\x1b"
                  "1\x1b+"},
                 kTerminal,
                 false,
                 "Esc 1 Esc +"},
        ReadCase{"EscEscEnter", {"\x1b\x1b\r"}, kTerminal, false, "Esc Esc Enter/13"},
        ReadCase{"EscAtTheEnd", {"a\x1b"}, kTerminal, false, "a Esc"},
        ReadCase{"UnknownSequenceSwallowed", {"\x1b[1;5Aq"}, kTerminal, false, "q"},
        ReadCase{"Utf8CharacterIsOneKey", {"\xc3\xa9\xe2\x82\xac"}, kTerminal, false, "U+e9=130 U+20ac=35"},
        ReadCase{"Utf8CutByAPause", {"\xe2\x82", "\xac"}, kTerminal, false, "byte226 byte130 byte172"},
        ReadCase{"Utf8CutByAnotherKey",
                 {"\xc3"
                  "a"},
                 kTerminal,
                 false,
                 "byte195 a"},
        ReadCase{"Utf8InAnotherLocale", {"\xc3\xa9"}, kOtherLocale, false, "byte195 byte169"},
        // Mouse reports: given only to a reader that asks for them.
        ReadCase{"SgrClick", {"\x1b[<0;12;5M\x1b[<0;12;5m"}, kTerminal, true, "click(l)@r4c11 release@r4c11"},
        ReadCase{"SgrOtherButtonsAndWheel",
                 {"\x1b[<2;1;1M\x1b[<64;3;4M\x1b[<65;3;4M"},
                 kTerminal,
                 true,
                 "click(r)@r0c0 wheel-up@r3c2 wheel-down@r3c2"},
        ReadCase{
            "SgrWithModifiersAndMotion", {"\x1b[<4;2;2M\x1b[<32;2;2M\x1b[<66;2;2M"}, kTerminal, true, "click(l)@r1c1"},
        ReadCase{"X10Click", {"\x1b[M +%\x1b[M#+%"}, kTerminal, true, "click(l)@r4c10 release@r4c10"},
        ReadCase{"BrokenSgrReportsDropped", {"\x1b[<0;5M\x1b[<0;;5M\x1b[<;1;1M\x1b[<0;0;1Mz"}, kTerminal, true, "z"},
        ReadCase{
            "MouseSwallowedForOtherReaders", {"a\x1b[<0;12;5M\x1b[<64;1;1Mb\x1b[M !!c"}, kTerminal, false, "a b c"},
        ReadCase{"HugeCoordinatesStayNumbers", {"\x1b[<0;99999999;3M"}, kTerminal, true, "click(l)@r2c99999"}),
    [](const auto& p) { return std::string(p.param.name); });

// Given-back bytes and decoded keys serve both kinds of read in order: a
// byte read after an Esc is the next byte read, and the bytes of a
// character cut short come one by one.
TEST(KeyReader, ByteReadsShareTheInput) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    const char* reads;  // k: a key, b: a byte
    std::string got;
  };
  const Case cases[] = {
      {"a byte after Esc", {"\x1bxy"}, "kbb", "Esc 120 121"},
      {"a character cut short",
       {"\xe2\x82"
        "a"},
       "kbb",
       "byte226 130 97"},
      {"bytes only", {"\x1b[A"}, "bbb", "27 91 65"},
      {"the end", {"q"}, "bb", "113 -1"},
  };
  for (const Case& c : cases) {
    ScriptedBytes source(c.chunks);
    KeyReader reader(source, {.utf8 = true});
    std::string got;
    for (const char* r = c.reads; *r != '\0'; ++r) {
      if (!got.empty()) got += ' ';
      if (*r == 'k') {
        const std::optional<KeyReader::Key> k = reader.Next();
        got += k ? Show(*k) : "end";
      } else {
        got += std::to_string(reader.NextByte());
      }
    }
    EXPECT_EQ(got, c.got) << c.name;
  }
}

// The hook runs before each read that may block, never inside a key.
TEST(KeyReader, WaitsOnlyBetweenKeys) {
  ScriptedBytes source(std::vector<std::string>{"\x1b", "[A", "\xc3", "\xa9"});
  KeyReader reader(source, {.utf8 = true});
  int waits = 0;
  reader.SetBeforeWait([&] { ++waits; });
  std::vector<std::string> keys;
  while (const std::optional<KeyReader::Key> k = reader.Next()) keys.push_back(Show(*k));
  EXPECT_EQ(keys, (std::vector<std::string>{"Esc", "[", "A", "byte195", "byte169"}));
  // Before each of the five keys and the end; not before the timed reads
  // that ended the Esc and the character.
  EXPECT_EQ(waits, 6);
}

}  // namespace
}  // namespace kestryn
