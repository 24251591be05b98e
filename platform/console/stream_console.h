#pragma once

#include "platform/text/char_writer.h"

namespace kestryn {

class ByteSink;

// The plain console of the line programs: characters go out as bytes, the
// line-end mark 30 as CR LF, and a clear as the terminal's clear-and-home
// when can_clear (ScreenCanBeCleared: a terminal whose TERM places the
// cursor); elsewhere a clear is dropped, so a file or a pipe gets the text
// alone. On a terminal (control_glyphs) a control character other than bell,
// backspace, tab, line feed and carriage return shows as its code page 437
// glyph, as on the PC screen, instead of reaching the terminal as a control
// (an echoed Esc would start an escape sequence there). Without UTF-8 (utf8
// false) the glyphs are their close ASCII characters.
class StreamConsole final : public CharWriter {
 public:
  explicit StreamConsole(ByteSink& sink, bool control_glyphs = false, bool utf8 = true, bool can_clear = false)
      : sink_(sink), control_glyphs_(control_glyphs), utf8_(utf8), can_clear_(can_clear) {}
  void PutChar(unsigned char c) override;
  void ClearScreen() override;

 private:
  ByteSink& sink_;
  bool control_glyphs_;
  bool utf8_;
  bool can_clear_;
};

}  // namespace kestryn
