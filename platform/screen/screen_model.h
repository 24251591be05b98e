#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kestryn {

inline constexpr std::uint8_t kNormalAttr = 0x07;     // light grey on black
inline constexpr std::uint8_t kHighlightAttr = 0x70;  // black on light grey

// One cell of the text screen: a code page 437 character and its attribute.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kNormalAttr;
  bool operator==(const Cell&) const = default;
};
// Readable cells in test failures.
void PrintTo(const Cell& cell, std::ostream* os);

// The 80x25 text screen: the "video memory" the window layer saves from and
// restores to, and what the terminal renderer keeps the terminal equal to.
// A cursor on row 25 or below is hidden.
class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  static bool OnScreen(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

  // Cells by row and column; the caller keeps to the screen. Writable access
  // marks the cell as written (see written()).
  Cell& at(int row, int col) {
    const auto i = static_cast<std::size_t>(row * kCols + col);
    written_[i] = true;
    return cells_[i];
  }
  const Cell& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * kCols + col)]; }

  // Whether a cell has been written since ForgetWrites(), even with the value
  // it already had. After a child program has written to the terminal, the
  // cells the program writes are the ones to show again.
  bool written(int row, int col) const { return written_[static_cast<std::size_t>(row * kCols + col)]; }
  void ForgetWrites() { written_.fill(false); }

  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return OnScreen(cursor_row_, cursor_col_); }
  void SetCursor(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }

  // Every cell blank in attr. Counted, so the renderer can clear the
  // terminal with one sequence instead of sending 2000 blanks.
  void Clear(std::uint8_t attr = kNormalAttr);
  unsigned clear_count() const { return clears_; }

  // The bell: counted here, sounded by the renderer.
  void Bell() { ++bells_; }
  unsigned bell_count() const { return bells_; }

  // --- Text dumps for tests.
  // One row as its 80 code page 437 bytes.
  std::string Row(int row) const;
  // One row in UTF-8, trailing blanks dropped.
  std::string RowText(int row) const;
  // The 25 rows in UTF-8, trailing blanks dropped, each ending in '\n'.
  std::string TextDump() const;
  // The 25 rows of attributes, a character per cell: '.' for 0x07, '#' for
  // 0x70, '?' for any other; each row ends in '\n'.
  std::string AttrDump() const;

  bool SameCells(const ScreenModel& other) const { return cells_ == other.cells_; }

  // Whether every cell of a row is a blank (space or NUL) in the normal
  // attribute: nothing there shows on a terminal. A blank in any other
  // attribute counts as drawn.
  bool RowBlank(int row) const;
  // The last row that is not blank, -1 when the whole screen is.
  int LastDrawnRow() const;

 private:
  std::array<Cell, kRows * kCols> cells_{};
  std::array<bool, kRows * kCols> written_{};
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  unsigned clears_ = 0;
  unsigned bells_ = 0;
};

// The PC's BIOS video services over the screen model: a colour text mode of
// 80 columns, display page 0. Writes off the screen are dropped, as they
// would land outside the visible page.
class VideoServices {
 public:
  static constexpr int kColourTextMode = 3;

  explicit VideoServices(ScreenModel& screen) : screen_(screen) {}
  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }

  int VideoMode() const { return kColourTextMode; }
  int Columns() const { return ScreenModel::kCols; }
  int ActivePage() const { return 0; }

  void SetCursor(int row, int col) { screen_.SetCursor(row, col); }
  int CursorRow() const { return screen_.cursor_row(); }
  int CursorCol() const { return screen_.cursor_col(); }

  // Character and attribute at the cursor, count times along the row and on
  // into the next rows; the cursor does not move.
  void WriteCharAttr(std::uint8_t ch, std::uint8_t attr, int count = 1);
  // Scrolls the rectangle up by lines rows, the rows coming in blank in attr;
  // lines 0 (or at least its height) blanks the whole rectangle.
  void ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
  // Teletype output: 7 bell, 8 back, 10 down, 13 to column 0; any other
  // character is written keeping the cell's attribute and the cursor moves
  // on, wrapping at column 79 and scrolling the screen at row 24.
  void Teletype(std::uint8_t ch);
  void Bell() { screen_.Bell(); }

 private:
  ScreenModel& screen_;
};

}  // namespace kestryn
