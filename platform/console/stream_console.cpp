/*
 * Turns each character into a line end, a glyph or its bare byte, and sends it to the sink.
 */
#include "platform/console/stream_console.h"

#include <string>

#include "platform/text/glyphs.h"
#include "platform/text/marks.h"
#include "platform/text/terminal_sequences.h"

namespace kestryn {

void StreamConsole::PutChar(unsigned char c) {
  // Tested before the glyphs, because the mark's code, 30, is itself a control character.
  if (c == kLineEnd) {
    sink_.Write(kCrLf);
  } else if (control_glyphs_ && ShownAsGlyph(c)) {
    std::string glyph;
    AppendGlyph(c, utf8_, glyph);
    sink_.Write(glyph);
  } else {
    char ch = static_cast<char>(c);
    sink_.Write(std::string_view(&ch, 1));
  }
}

void StreamConsole::ClearScreen() {
  if (can_clear_) sink_.WriteControl(term::kHomeAndClear);
}

}  // namespace kestryn
