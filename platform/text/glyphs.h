#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/byte_streams.h"

namespace kestryn {

// How code page 437 characters reach a terminal: as their Unicode glyphs in
// UTF-8, or, when the locale's character set is not UTF-8, as plain ASCII
// (frames as + - | and =, letters without their accents, '?' for the rest).

// A control character that a terminal would act on and that is therefore
// shown as its glyph: 0-31 and 127, but for bell, backspace, tab, line feed
// and carriage return, which keep their effect as on the PC's console.
inline bool ShownAsGlyph(unsigned char c) {
  return (c < 32 || c == 127) && c != 7 && c != 8 && c != 9 && c != 10 && c != 13;
}

// The close ASCII character for a code page 437 byte; printable ASCII is
// itself, NUL and 255 are blanks.
char Cp437ToAscii(std::uint8_t ch);
// The glyph of a code page 437 byte, appended to out.
void AppendGlyph(std::uint8_t ch, bool utf8, std::string& out);

// Text from outside the program (a file name, a directory's name) made safe
// to show on a terminal: every control character (0-31, 127) as its glyph.
// In UTF-8 whole characters stay as they are, but a C1 control (U+0080 to
// U+009F) shows as '?' and a byte that is no part of a character as its code
// page 437 glyph; in ASCII every byte above 127 shows as '?'. The result
// never holds a control sequence.
std::string ShowControls(std::string_view text, bool utf8);

// A line for standard error or a message: every control character (0-31,
// 127) as '?', so that no name in it can drive the terminal.
std::string ControlsAsQuestionMarks(std::string_view text);

// Sends text that may come from a file to a terminal: as ShowControls, but
// bell, backspace, tab, line feed and carriage return go out as they are, as
// on the PC's console. Nothing written through it can start a control
// sequence; the program's own sequences go through WriteControl.
class GlyphSink final : public ByteSink {
 public:
  GlyphSink(ByteSink& out, bool utf8) : out_(out), utf8_(utf8) {}
  void Write(std::string_view bytes) override;
  void WriteControl(std::string_view bytes) override { out_.WriteControl(bytes); }
  void Flush() override { out_.Flush(); }

 private:
  ByteSink& out_;
  bool utf8_;
};

}  // namespace kestryn
