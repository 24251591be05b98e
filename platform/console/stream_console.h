#pragma once

#include "platform/text/byte_streams.h"

namespace kestryn {

// The plain console of the line programs: characters go out as bytes, the
// line-end mark 30 as CR LF, and a clear as the terminal's clear-and-home.
// On a terminal (control_glyphs) a control character other than bell,
// backspace, tab, line feed and carriage return shows as its code page 437
// glyph, as on the PC screen, instead of reaching the terminal as a control
// (an echoed Esc would start an escape sequence there). Without UTF-8 (utf8
// false) the glyphs are their close ASCII characters.
class StreamConsole final : public CharWriter {
 public:
  explicit StreamConsole(ByteSink& sink, bool control_glyphs = false, bool utf8 = true)
      : sink_(sink), control_glyphs_(control_glyphs), utf8_(utf8) {}
  void PutChar(unsigned char c) override;
  void ClearScreen() override;

 private:
  ByteSink& sink_;
  bool control_glyphs_;
  bool utf8_;
};

}  // namespace kestryn
