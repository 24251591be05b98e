#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen_model.h"
#include "platform/text/char_writer.h"

namespace kestryn {

class InOut;

// The message of a coordinate outside the screen; the program stops after it.
inline constexpr std::string_view kRangeErrorMessage = "--- value out of range";

// Names an open text window, so it can be raised later. A handle of a window
// that has been closed names nothing.
struct WindowHandle {
  std::uint32_t serial = 0;
  bool operator==(const WindowHandle&) const = default;
};

// A rectangle of screen cells, inclusive on every side.
struct Rect {
  int top = 0;
  int left = 0;
  int bottom = ScreenModel::kRows - 1;
  int right = ScreenModel::kCols - 1;
  bool operator==(const Rect&) const = default;
};

// Stacked text windows over the screen model. Windows open one over another,
// each optionally framed with a centred title; closing the top one brings
// back the screen beneath it as the windows below were last saved. While a
// window is open, the console's character writer (InOut) is the window
// writer: text goes into the current window's output area, which wraps and
// scrolls on its own.
class TextWindows {
 public:
  // io may be null (no console to switch); its writer is swapped while a
  // window is open.
  TextWindows(VideoServices& video, InOut* io);
  ~TextWindows();
  TextWindows(const TextWindows&) = delete;
  TextWindows& operator=(const TextWindows&) = delete;

  WindowHandle OpenTextWindow(int top, int left, int bottom, int right, bool framed, std::string_view title);
  // Closes the current window; with none open, nothing happens.
  void CloseTextWindow();
  // Puts an open window on top; with redraw, the current one is saved first
  // and the raised one drawn again from its saved contents.
  void RaiseTextWindow(WindowHandle window, bool redraw);
  // The cursor at a row and column of the output area, clamped to it.
  void SetWindowCursor(int row, int col);
  // One cell at the cursor; the cursor stays.
  void PutCell(std::uint8_t ch, std::uint8_t attr);
  // The cursor below the visible screen (row 25), which hides it.
  void ParkCursor();
  int Columns() const { return video_.Columns(); }

  // The window writer; what InOut writes through while a window is open.
  CharWriter& writer() { return writer_; }
  void WriteChar(std::uint8_t c);

  // Writes the range error message and stops the program (ProgramExit 1).
  [[noreturn]] void RangeError();

  int open_count() const { return count_; }
  Rect output_area() const { return area_; }
  std::uint8_t attribute() const { return attr_; }
  VideoServices& video() { return video_; }

 private:
  struct Window {
    Rect rect;
    bool framed = false;
    std::string title;  // 80 characters, NUL-filled, already centred
    std::vector<Cell> saved;
    bool has_saved = false;
    int cursor_row = 0;
    int cursor_col = 0;
    std::uint32_t serial = 0;
  };
  class Writer final : public CharWriter {
   public:
    explicit Writer(TextWindows& layer) : layer_(layer) {}
    void PutChar(unsigned char c) override { layer_.WriteChar(c); }
    void ClearScreen() override;

   private:
    TextWindows& layer_;
  };

  void CheckRect(const Rect& r);
  void Save(Window& w);
  void CopyIn(const Window& w, ScreenModel& dest);
  static Rect InsideOf(const Window& w);
  void ClearArea();

  VideoServices& video_;
  InOut* io_;
  CharWriter* outer_writer_ = nullptr;
  Writer writer_;
  std::vector<std::unique_ptr<Window>> stack_;  // [0] is the base window
  int count_ = 0;
  Rect area_;
  std::uint8_t attr_ = kNormalAttr;
  std::uint32_t next_serial_ = 1;
};

}  // namespace kestryn
