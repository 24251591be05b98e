/*
 * Implements the text screen's clearing and its dumps, and the video calls that draw on it.
 * VideoServices holds no cells of its own: its writes go through the model's writable at(), which
 * also marks a cell as written when its value is unchanged. The cursor lives in the model too;
 * here Teletype moves it, WriteCharAttr only reads it and ScrollUp ignores it.
 */
#include "platform/screen/screen_model.h"

#include <algorithm>
#include <ostream>

#include "platform/text/cp437.h"

namespace kestryn {

void PrintTo(const Cell& cell, std::ostream* os) {
  std::string glyph;
  AppendCp437AsUtf8(cell.ch, glyph);
  const char* hex = "0123456789abcdef";
  *os << "{" << int(cell.ch) << " '" << glyph << "', attr 0x" << hex[cell.attr >> 4] << hex[cell.attr & 15] << "}";
}

// --- ScreenModel

void ScreenModel::Clear(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  // The fill above bypasses at(), so the written marks have to be set here.
  written_.fill(true);
  ++clears_;
}

std::string ScreenModel::Row(int row) const {
  std::string s;
  for (int c = 0; c < kCols; ++c) s.push_back(static_cast<char>(at(row, c).ch));
  return s;
}

std::string ScreenModel::RowText(int row) const {
  int end = kCols;
  while (end > 0 && (at(row, end - 1).ch == ' ' || at(row, end - 1).ch == 0)) --end;
  std::string s;
  for (int c = 0; c < end; ++c) AppendCp437AsUtf8(at(row, c).ch, s);
  return s;
}

bool ScreenModel::RowBlank(int row) const {
  for (int c = 0; c < kCols; ++c) {
    const Cell& cell = at(row, c);
    if ((cell.ch != ' ' && cell.ch != 0) || cell.attr != kNormalAttr) return false;
  }
  return true;
}

int ScreenModel::LastDrawnRow() const {
  int row = kRows - 1;
  while (row >= 0 && RowBlank(row)) --row;
  return row;
}

std::string ScreenModel::TextDump() const {
  std::string s;
  for (int r = 0; r < kRows; ++r) {
    s += RowText(r);
    s.push_back('\n');
  }
  return s;
}

std::string ScreenModel::AttrDump() const {
  std::string s;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t a = at(r, c).attr;
      s.push_back(a == kNormalAttr ? '.' : a == kHighlightAttr ? '#' : '?');
    }
    s.push_back('\n');
  }
  return s;
}

// --- VideoServices

void VideoServices::WriteCharAttr(std::uint8_t ch, std::uint8_t attr, int count) {
  int pos = screen_.cursor_row() * ScreenModel::kCols + screen_.cursor_col();
  // A cursor at row 0, column 80 would otherwise give pos 80, the first cell of row 1.
  if (!screen_.cursor_visible()) return;
  for (; count > 0 && pos < ScreenModel::kRows * ScreenModel::kCols; --count, ++pos)
    screen_.at(pos / ScreenModel::kCols, pos % ScreenModel::kCols) = Cell{ch, attr};
}

void VideoServices::ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, ScreenModel::kRows - 1);
  right = std::min(right, ScreenModel::kCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // With lines equal to the height, from lies below bottom for every row, so the loop only blanks.
  if (lines <= 0 || lines >= height) lines = height;
  // Goes top to bottom because lines is at least 1 here: each row is copied up before its own
  // cells are overwritten.
  for (int r = top; r <= bottom; ++r) {
    const int from = r + lines;
    for (int c = left; c <= right; ++c) screen_.at(r, c) = from <= bottom ? screen_.at(from, c) : Cell{' ', attr};
  }
}

void VideoServices::Teletype(std::uint8_t ch) {
  int row = screen_.cursor_row();
  int col = screen_.cursor_col();
  // A parked cursor comes back onto the screen's last row.
  if (!screen_.cursor_visible()) {
    row = std::clamp(row, 0, ScreenModel::kRows - 1);
    col = std::clamp(col, 0, ScreenModel::kCols - 1);
  }
  switch (ch) {
    // Returning here skips SetCursor, so a parked cursor stays parked.
    case 7: Bell(); return;
    case 8:
      if (col > 0) --col;
      break;
    case 10: ++row; break;
    case 13: col = 0; break;
    default:
      screen_.at(row, col).ch = ch;
      if (++col == ScreenModel::kCols) {
        col = 0;
        ++row;
      }
      break;
  }
  // The row starts at 24 at most and grows by at most one, so equality is enough: a character
  // written at row 24, column 79 scrolls at once and leaves the cursor at row 24, column 0.
  if (row == ScreenModel::kRows) {
    ScrollUp(1, kNormalAttr, 0, 0, ScreenModel::kRows - 1, ScreenModel::kCols - 1);
    row = ScreenModel::kRows - 1;
  }
  screen_.SetCursor(row, col);
}

}  // namespace kestryn
