/*
 * Pins the mapping between code page 437 and Unicode in both directions. Spot values catch a
 * shifted table, while sweeps over the codes from 1 to 255 check that no two share a glyph and
 * that each glyph leads back to its code. A last group of characters must give no code.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kestryn {
namespace {

TEST(Cp437, GlyphsOfTheWholeCodePage) {
  struct Case {
    std::uint8_t ch;
    char32_t u;
  };
  const Case cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {30, U'\u25B2'},  {31, U'\u25BC'},
      {'A', U'A'},      {'~', U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {155, U'\u00A2'}, {158, U'\u20A7'},
      {169, U'\u2310'}, {176, U'\u2591'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255D'},
      {196, U'\u2500'}, {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'}, {219, U'\u2588'}, {224, U'\u03B1'},
      {225, U'\u00DF'}, {230, U'\u00B5'}, {240, U'\u2261'}, {249, U'\u2219'}, {250, U'\u00B7'}, {254, U'\u25A0'},
      {255, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.ch), c.u) << int(c.ch);
  // Every code but NUL (shown blank) has a glyph of its own.
  std::set<char32_t> seen;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach 256.
  for (int ch = 1; ch < 256; ++ch) seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  EXPECT_EQ(seen.size(), 255u);
  std::string s;
  AppendCp437AsUtf8(201, s);
  AppendCp437AsUtf8(130, s);
  AppendCp437AsUtf8('x', s);
  // The three codes take three, two and one bytes of UTF-8, each appended behind the last.
  EXPECT_EQ(s, "\u2554\u00E9x");
}

// Every glyph leads back to its code; a blank is the space, not NUL.
TEST(Cp437, UnicodeBackToItsCode) {
  for (int ch = 1; ch < 256; ++ch) {
    const auto code = static_cast<std::uint8_t>(ch);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(code)), code) << ch;
  }
  EXPECT_EQ(UnicodeToCp437(U' '), std::uint8_t{32});
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
  // U+0080 must not pass through as byte 128, whose glyph is U+00C7.
  for (char32_t u : {U'\u0000', U'\u0080', U'\u00C0', U'\u20AC', U'\u2653', U'\uFFFD', U'\U0001F600'})
    EXPECT_EQ(UnicodeToCp437(u), std::nullopt) << std::hex << static_cast<std::uint32_t>(u);
}

}  // namespace
}  // namespace kestryn
