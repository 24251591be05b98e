/*
 * Turns bytes into text for a terminal, as UTF-8 or ASCII. ShowControls and GlyphSink::Write share
 * one walk, AppendSafe, and differ only in whether the layout controls pass; replaced bytes go
 * through AppendGlyph to the code page's Unicode or ASCII table. No bytes are held between calls,
 * so a UTF-8 character counts as whole only when one call brings all its bytes.
 */
#include "platform/text/glyphs.h"

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

// Code page 437 0-31 and 128-255 in ASCII.
constexpr std::string_view kLowAscii = " \?\?\?\?\?\?*\?o\?\?\?\?\?*><\?!\?\?-\?^v><\?\?^v";
// Sixteen codes to a row from 128: 205 is 77 past it, so row 4, column 13, the '='.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "E\?\?ooouuyOUc\?Y\?f"
    "aiounNao\?--\?\?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "a\?\?\?\?\?u\?\?\?\?\?\?\?e\?"
    "=\?><\?\?/~o..\?n2# ";
// Cp437ToAscii indexes with ch and ch - 128 unchecked, so a table one character short would be
// read past its end.
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128);

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// The length of the UTF-8 character that starts text, 0 when none does;
// c1 says it is a C1 control.
std::size_t Utf8CharAt(std::string_view text, bool& c1) {
  const std::size_t n = utf8::CharLengthAt(text, 0);
  // U+0080 to U+009F are encoded as C2 80 to C2 9F; C2 A0 is already the no-break space.
  c1 = n == 2 && static_cast<unsigned char>(text[0]) == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
  return n;
}

void AppendSafe(std::string_view text, bool utf8, bool keep_layout, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (keep_layout ? ShownAsGlyph(c) : IsControl(c))
        AppendGlyph(c, utf8, out);
      else
        out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (!utf8) {
      out.push_back('?');
      ++i;
      continue;
    }
    bool c1 = false;
    const std::size_t n = Utf8CharAt(text.substr(i), c1);
    if (n == 0) {
      // Only this byte is used up and the walk resumes at the next: the cut E2 82 gives the glyphs
      // of 226 and 130.
      AppendGlyph(c, true, out);
      ++i;
    } else {
      if (c1)
        out.push_back('?');
      else
        out.append(text.substr(i, n));
      i += n;
    }
  }
}

}  // namespace

char Cp437ToAscii(std::uint8_t ch) {
  if (ch < 32) return kLowAscii[ch];
  // 127 has to leave here, since ch - 128 would be -1 below.
  if (ch == 127) return '?';
  if (ch < 127) return static_cast<char>(ch);
  return kHighAscii[ch - 128];
}

void AppendGlyph(std::uint8_t ch, bool utf8, std::string& out) {
  if (utf8)
    AppendCp437AsUtf8(ch, out);
  else
    out.push_back(Cp437ToAscii(ch));
}

std::string ShowControls(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  AppendSafe(text, utf8, /*keep_layout=*/false, out);
  return out;
}

void GlyphSink::Write(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendSafe(bytes, utf8_, /*keep_layout=*/true, out);
  out_.Write(out);
}

// Replaces byte for byte, so the length stays; line feeds and tabs become '?' too, and bytes above
// 127 are left as they are.
std::string ControlsAsQuestionMarks(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return shown;
}

}  // namespace kestryn
