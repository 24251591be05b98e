#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/screen/screen_model.h"

namespace kestryn {

class ByteSink;

// Keeps a terminal equal to the screen model. It remembers what the
// terminal shows and sends only the cells that changed, with absolute cursor
// positioning, each update as one write. Characters go out as the Unicode
// glyphs of code page 437 in UTF-8, or as close ASCII characters when the
// terminal's character set is not UTF-8 (utf8 false); attributes as SGR:
// 0x07 is the terminal's own colours, 0x70 reverse video, any other
// attribute its colours.
//
// A terminal one row shorter than the model (80x24, the usual window) shows
// the model's rows 0-23 while row 24 is blank, and rows 1-24 once row 24
// holds something or has the cursor: the model's row r is on the terminal's
// row r - offset, offset 0 or 1, so nothing drawn is ever hidden. A change
// of the offset repaints every cell.
class TerminalRenderer {
 public:
  // The smallest terminal the screen fits, as the offset shows it.
  static constexpr int kMinRows = ScreenModel::kRows - 1;
  static constexpr int kMinCols = ScreenModel::kCols;

  explicit TerminalRenderer(ByteSink& out, bool utf8 = true) : out_(out), utf8_(utf8) {}
  void SetUtf8(bool utf8) {
    utf8_ = utf8;
    Invalidate();
  }
  // The terminal's size, at the start and after every resize. Under
  // kMinRows x kMinCols it shows one line saying so instead of the screen;
  // large enough again, the next update repaints every cell.
  void SetTerminalSize(int rows, int cols);
  // The line shown in a window too small for the screen.
  static std::string TooSmallLine(int rows, int cols);

  // Brings the terminal up to the model; one write and a flush, or nothing
  // when nothing changed.
  void Render(const ScreenModel& model);
  // What Render would send, without sending it (the renderer's state moves
  // on as if it had been sent).
  std::string Update(const ScreenModel& model);
  // The terminal's content is no longer known (a child program wrote to
  // it): the next update repaints the whole screen.
  void Invalidate() {
    known_ = false;
    term_row_ = term_col_ = -1;
    attr_ = -1;
    cursor_shown_ = -1;
  }
  // A child program has written to the terminal. What it left stays on the
  // screen, as on a screen the child shares with us: from now on only the
  // cells the program writes (even with the values they had) are sent again,
  // and the rest keep the child's output until the program writes them.
  void ForgetShown(ScreenModel& model) {
    model.ForgetWrites();
    unknown_.fill(true);
    any_unknown_ = true;
    term_row_ = term_col_ = -1;
    attr_ = -1;
    cursor_shown_ = -1;
  }
  // Puts the terminal cursor where the model has it, or on the last row the
  // terminal shows when it is parked, so the next output of somebody else
  // starts there.
  void Leave(const ScreenModel& model);
  // The program has ended: the terminal brought up to the model, then the
  // cursor at the start of the line below the model's last row that is not
  // blank (a new line scrolled in when that row is the terminal's last),
  // shown, attributes reset. What comes next (the shell's prompt) never
  // lands inside what the program drew.
  void Finish(const ScreenModel& model);
  // The model's row shown on the terminal's first row: 0 or 1.
  int offset() const { return offset_; }
  // The screen is on the terminal (not the line saying it is too small).
  bool showing() const { return !too_small_; }

 private:
  // Rows are the model's; the terminal's are offset_ fewer.
  void MoveTo(int row, int col, std::string& s);
  int WantedOffset(const ScreenModel& model) const;
  bool RowShown(int row) const { return row >= offset_ && row - offset_ < term_rows_; }
  bool CursorShown(const ScreenModel& model) const { return model.cursor_visible() && RowShown(model.cursor_row()); }
  int LastShownRow() const { return offset_ + std::min(term_rows_, ScreenModel::kRows) - 1; }
  void SetAttr(std::uint8_t attr, std::string& s);
  // The steps of an update, in order.
  void ShowTooSmall(std::string& s);
  void HideCursor(const ScreenModel& model, std::string& s);
  void ClearIfCheaper(const ScreenModel& model, std::string& s);
  void SendChangedCells(const ScreenModel& model, std::string& s);
  void RingBells(const ScreenModel& model, std::string& s);
  void PlaceCursor(const ScreenModel& model, std::string& s);
  // The cell loop's parts. TakeCellToSend also marks a cell the child may
  // have written as known again; EraseBlankRun gives the cells it erased.
  bool TakeCellToSend(const ScreenModel& model, int r, int c);
  void FillShortGap(int r, int c, std::string& s);
  int EraseBlankRun(const ScreenModel& model, int r, int c, std::string& s);
  void SendCell(int r, int c, Cell cell, std::string& s);

  ByteSink& out_;
  bool utf8_;
  bool too_small_ = false;
  bool too_small_shown_ = false;
  int term_rows_ = ScreenModel::kRows;
  int term_cols_ = ScreenModel::kCols;
  int offset_ = 0;
  ScreenModel shown_;
  bool known_ = false;
  std::array<bool, ScreenModel::kRows * ScreenModel::kCols> unknown_{};  // the child's output may be there
  bool any_unknown_ = false;
  unsigned clears_seen_ = 0;
  unsigned bells_seen_ = 0;
  int term_row_ = -1;  // terminal cursor, -1 when not known
  int term_col_ = -1;
  int attr_ = -1;          // SGR in force, -1 when not known
  int cursor_shown_ = -1;  // -1 unknown, 0 hidden, 1 shown
};

// The SGR sequence that sets an attribute from any state.
std::string AttrSgr(std::uint8_t attr);

}  // namespace kestryn
