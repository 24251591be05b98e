#pragma once

#include <string>

#include "platform/screen/screen_model.h"
#include "platform/text/cp437.h"

namespace kestryn {

// The 80x25 screen model as an SVG picture: each cell 10x20 pixels in the
// colours of the PC's colour adapter (foreground the low nibble of the
// attribute, background bits 4-6, the blink bit ignored), the characters as
// their code page 437 glyphs in a monospace font. The same model always gives
// the same bytes, so a committed picture can be compared with a fresh one.
std::string ScreenToSvg(const ScreenModel& screen, const std::string& title);

}  // namespace kestryn
