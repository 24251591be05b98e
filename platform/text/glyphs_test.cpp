/*
 * Checks what reaches a terminal when text holds control bytes, through both ShowControls and
 * GlyphSink. A table gives exact results for chosen strings in UTF-8 and ASCII. A sweep then sends
 * every single byte value down both paths in both modes and checks the output for anything that
 * could act as a control. The last test does the same for the ASCII forms alone.
 */
#include "platform/text/glyphs.h"

#include "platform/testing/byte_doubles.h"

#include <gtest/gtest.h>

namespace kestryn {
namespace {

// One input with its two expected results; they differ only where the text holds a bell,
// backspace, tab, line feed or carriage return.
struct TextCase {
  const char* what;
  std::string text;
  bool utf8;
  std::string names;  // as ShowControls shows it
  std::string file;   // as GlyphSink shows it
};

TEST(Glyphs, TextFromOutsideNeverReachesTheTerminalAsAControl) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x9B"
  // followed directly by "2J" would read the 2 as part of the escape. The text with a NUL is given
  // its length, or it would end at once.
  const TextCase cases[] = {
      {"clear screen", "a\x1b[2Jb", true, "a\u2190[2Jb", "a\u2190[2Jb"},
      {"colour", "\x1b[31mred", true, "\u2190[31mred", "\u2190[31mred"},
      {"window title", "\x1b]2;T\x07", true, "\u2190]2;T\u2022", "\u2190]2;T\x07"},
      {"line feed and return", "two\nli\rnes", true, "two\u25D9li\u266Anes", "two\nli\rnes"},
      {"tab and backspace", "a\tb\bc", true, "a\u25CBb\u25D8c", "a\tb\bc"},
      {"other controls", std::string("\x00\x01\x1f\x7f", 4), true, " \u263A\u25BC\u2302", " \u263A\u25BC\u2302"},
      {"UTF-8 text stays", "caf\xC3\xA9 \xE2\x82\xAC", true, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"C1 control in UTF-8",
       "x\xC2\x9B"
       "2Jy",
       true, "x?2Jy", "x?2Jy"},
      {"a lone byte: its code page 437 glyph",
       "x\x9B"
       "2J\x82",
       true, "x\u00A22J\u00E9", "x\u00A22J\u00E9"},
      {"a cut UTF-8 character", "\xE2\x82", true, "\u0393\u00E9", "\u0393\u00E9"},
      {"ASCII: escape", "a\x1b[2J", false, "a<[2J", "a<[2J"},
      {"ASCII: bytes above 127", "caf\xC3\xA9\x9B", false, "caf???", "caf???"},
      {"ASCII: bell kept in a file", "\x07", false, "*", "\x07"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ShowControls(c.text, c.utf8), c.names) << c.what;
    StringSink out;
    GlyphSink sink(out, c.utf8);
    sink.Write(c.text);
    EXPECT_EQ(out.text(), c.file) << c.what;
  }
}

// Whatever byte comes, nothing that can start a control sequence goes out:
// no C0 control but the layout ones the console keeps, no DEL, no C1, and
// in ASCII nothing above 127.
TEST(Glyphs, NoByteOfAnyKindComesOutAsAControl) {
  for (bool utf8 : {true, false}) {
    for (int b = 0; b < 256; ++b) {
      // A lone byte above 127 is never a whole UTF-8 character, so in UTF-8 mode the sweep takes
      // the glyph branch for those; whole characters are covered by the table above.
      const std::string in(1, static_cast<char>(b));
      for (int kind = 0; kind < 2; ++kind) {
        std::string out;
        if (kind == 0) {
          out = ShowControls(in, utf8);
        } else {
          StringSink s;
          GlyphSink(s, utf8).Write(in);
          out = s.text();
        }
        SCOPED_TRACE(testing::Message() << "byte " << b << (utf8 ? " utf8" : " ascii") << (kind ? " file" : " name"));
        // An empty result would pass the loop below without a single check.
        ASSERT_FALSE(out.empty());
        for (std::size_t i = 0; i < out.size(); ++i) {
          const auto o = static_cast<unsigned char>(out[i]);
          // Only the sink may let these five through; from ShowControls they count as failures.
          const bool layout = kind == 1 && (o == 7 || o == 8 || o == 9 || o == 10 || o == 13);
          EXPECT_TRUE(o >= 32 || layout) << int(o);
          EXPECT_NE(o, 127);
          if (!utf8) {
            EXPECT_LT(o, 128);
          }
          // C2 followed by a byte below A0 would be a C1 control. Byte 155, for one, comes out as
          // C2 A2, the cent sign, and passes.
          if (o == 0xC2 && i + 1 < out.size()) {
            EXPECT_GE(static_cast<unsigned char>(out[i + 1]), 0xA0);
          }
        }
      }
    }
  }
}

TEST(Glyphs, EveryCodePage437CharacterHasAPrintableAsciiForm) {
  const struct {
    std::uint8_t ch;
    char ascii;
  } frames[] = {{201, '+'}, {187, '+'}, {200, '+'}, {188, '+'}, {205, '='}, {186, '|'}, {196, '-'}, {179, '|'},
                {218, '+'}, {219, '#'}, {130, 'e'}, {128, 'C'}, {'A', 'A'}, {0, ' '},   {255, ' '}};
  // Single and double frames fall together, 179 and 186 both giving '|', but the double horizontal
  // 205 keeps apart from 196 as '='.
  for (const auto& f : frames) EXPECT_EQ(Cp437ToAscii(f.ch), f.ascii) << int(f.ch);
  for (int b = 0; b < 256; ++b) {
    const char a = Cp437ToAscii(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(a >= 32 && a < 127) << b;
  }
}

}  // namespace
}  // namespace kestryn
