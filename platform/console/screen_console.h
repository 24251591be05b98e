#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/byte_streams.h"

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

// The smallest terminal a screen program runs in.
inline constexpr int kScreenRowsNeeded = 25;
inline constexpr int kScreenColsNeeded = 80;
// What a screen program says, on standard error, in a smaller terminal: the
// size seen, the size needed, and how much larger to make the window.
std::string TerminalTooSmallMessage(int rows, int cols);
// What a screen program says when TERM cannot place the cursor
// (TerminalTypeUsable).
std::string TerminalTypeMessage(std::string_view term);
// What a screen program says instead of drawing, on the terminal it would
// draw on, if it cannot draw there; nothing when it can.
std::optional<std::string> ScreenRefusal();

// Runs a screen program on the real terminal: raw mode, the model rendered
// before every wait for a key and once more at the end, the terminal handed
// back (cursor shown, attributes reset, content left as it is) on every way
// out, a stop included; after a continue or a resize every cell is sent
// again. In a terminal smaller than 80x25, or one whose TERM is unset or
// "dumb", it says so and gives 1, drawing nothing. Without a UTF-8 locale
// only ASCII is sent. Gives back the program's exit code.
int RunOnScreen(const std::function<int(ScreenIo&)>& program);

}  // namespace kestryn
