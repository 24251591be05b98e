#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal.h"
#include "platform/screen/screen_renderer.h"
#include "platform/text/char_writer.h"

namespace kestryn {

class InOut;
class Keyboard;
class ScreenModel;
class TerminalHandOff;
class VideoServices;

// The console's character writer of a screen program while no text window
// is open: teletype output into the screen model. The line-end mark 30 is CR
// LF; a clear blanks the screen in 0x07 and homes the cursor.
class ScreenTeletype final : public CharWriter {
 public:
  explicit ScreenTeletype(VideoServices& video) : video_(video) {}
  void PutChar(unsigned char c) override;
  void ClearScreen() override;

 private:
  VideoServices& video_;
};

// Everything a screen program works with. InOut writes through the teletype
// writer (or the window writer the window layer swaps in); the menu reads
// BIOS keys from keys; terminal lets a process runner hand the terminal to a
// child and take it back.
struct ScreenIo {
  InOut& io;
  Keyboard& keys;
  ScreenModel& screen;
  VideoServices& video;
  TerminalHandOff& terminal;
};

// The smallest terminal a screen program runs in: the 80x25 screen on 24
// rows, its last row coming into view when it is used (TerminalRenderer).
inline constexpr int kScreenRowsNeeded = TerminalRenderer::kMinRows;
inline constexpr int kScreenColsNeeded = TerminalRenderer::kMinCols;
// What a screen program says, on standard error, in a smaller terminal: the
// size needed, the size seen, and how much larger to make the window, each
// line within 79 columns.
std::string TerminalTooSmallMessage(int rows, int cols);
// What it says when TERM (unset, empty or "dumb": TerminalTypeUsable) cannot
// place the cursor.
std::string TerminalTypeMessage(std::string_view term);
// What it says, in one line, when keys come from the terminal but its
// output goes elsewhere (a file, a pipe): the screen would land there.
std::string OutputNotTerminalMessage();

// What a screen program starts with, as far as drawing goes.
struct ScreenConditions {
  bool input_is_terminal;
  bool output_is_terminal;
  const char* term;                  // TERM; nullptr when unset
  std::optional<TerminalSize> size;  // the output's window, when it has one
};
// What a screen program says instead of drawing, if it cannot draw; nothing
// when it can. Keys and output both from and to streams (a script) draw into
// the output as on a terminal.
std::optional<std::string> ScreenRefusalFor(const ScreenConditions& conditions);
// The same for this process's standard input, output and TERM.
std::optional<std::string> ScreenRefusal();
// Every line of text after "PROGRAM: ", as every error line of the suite
// starts, so that a script's log says who refused.
std::string NamedLines(std::string_view program, std::string_view text);

// Whether the menus may ask the terminal for mouse reports: keys and output
// both at a terminal that can place the cursor, and KESTRYN_MOUSE (setting)
// not "0".
struct MouseConditions {
  bool input_is_terminal;
  bool output_is_terminal;
  const char* term;     // TERM; nullptr when unset
  const char* setting;  // KESTRYN_MOUSE; nullptr when unset
};
bool MenuMouseAllowed(const MouseConditions& conditions);

// Runs a screen program on the real terminal: raw mode, the model rendered
// before every wait for a key and once more at the end, the terminal handed
// back (cursor shown, attributes reset, content left as it is) on every way
// out, a stop included; after a continue or a resize every cell is sent
// again. While a menu waits the terminal reports the mouse, where
// MenuMouseAllowed. At its end the cursor stands on the line below what it drew. In a
// terminal smaller than 80x24, one whose TERM is unset or "dumb", or with
// keys from a terminal and output elsewhere, it says so and gives 1, drawing
// nothing. Without a UTF-8 locale only ASCII is sent. Gives back the
// program's exit code.
// name begins every line of a refusal.
int RunOnScreen(std::string_view name, const std::function<int(ScreenIo&)>& program);

}  // namespace kestryn
