/*
 * Applies PC-style text output to a grid of character and attribute cells, and turns those cells
 * into text that can be read or compared. VideoServices writes into the ScreenModel it refers to,
 * so both work on the same cells and cursor, and nothing here talks to a terminal. Going the other
 * way, the dumps read the cells and pass each character through the glyph table to get UTF-8. A
 * parked cursor lies outside the screen: WriteCharAttr then writes nothing, while Teletype first
 * brings the cursor back.
 */
#include "platform/screen_model.h"

#include <algorithm>
#include <ostream>

namespace kestryn {
namespace {

// Code page 437 as Unicode. The control codes show as the PC's glyphs; NUL
// shows as a blank, 255 as a no-break space.
constexpr std::array<char32_t, 256> kCp437{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',  U'1', U'2', U'3', U'4', U'5', U'6', U'7',  U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',  U'A', U'B', U'C', U'D', U'E', U'F', U'G',  U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',  U'Q', U'R', U'S', U'T', U'U', U'V', U'W',  U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',  U'a', U'b', U'c', U'd', U'e', U'f', U'g',  U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',  U'q', U'r', U's', U't', U'u', U'v', U'w',  U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) { return kCp437[ch]; }

// Appends to out without clearing it, so a row can be built glyph by glyph. The table holds
// nothing above U+FFFF, so there is no four-byte case.
void AppendCp437AsUtf8(std::uint8_t ch, std::string& out) {
  const char32_t u = kCp437[ch];
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    // Two bytes: 130 is U+00E9, which gives C3 A9.
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    // Three bytes: 201 is U+2554, which gives E2 95 94.
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// GoogleTest finds this by its name and calls it to show a Cell in a failed comparison. The
// character appears both as a number and as a glyph, since 0, 32 and 255 look alike on screen.
void PrintTo(const Cell& cell, std::ostream* os) {
  std::string glyph;
  AppendCp437AsUtf8(cell.ch, glyph);
  const char* hex = "0123456789abcdef";
  *os << "{" << int(cell.ch) << " '" << glyph << "', attr 0x" << hex[cell.attr >> 4] << hex[cell.attr & 15] << "}";
}

// --- ScreenModel

void ScreenModel::Clear(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  // The fill above bypasses at(), so the cells are marked here. Each one counts as written, even
  // if it already held this same blank.
  written_.fill(true);
  ++clears_;
}

// The raw code page bytes, kCols of them, with zeros and trailing blanks kept. Use RowText for
// readable text.
std::string ScreenModel::Row(int row) const {
  std::string s;
  for (int c = 0; c < kCols; ++c) s.push_back(static_cast<char>(at(row, c).ch));
  return s;
}

std::string ScreenModel::RowText(int row) const {
  // Trailing spaces and zeros are dropped whatever their attribute, so a highlighted blank at the
  // end of a row doesn't show. Character 255 stays, though it looks blank too. An empty row gives
  // an empty string.
  int end = kCols;
  while (end > 0 && (at(row, end - 1).ch == ' ' || at(row, end - 1).ch == 0)) --end;
  std::string s;
  for (int c = 0; c < end; ++c) AppendCp437AsUtf8(at(row, c).ch, s);
  return s;
}

std::string ScreenModel::TextDump() const {
  std::string s;
  for (int r = 0; r < kRows; ++r) {
    s += RowText(r);
    // This is the one source of line breaks: a cell holding 10 comes out as its glyph, so the dump
    // has exactly kRows lines.
    s.push_back('\n');
  }
  return s;
}

std::string ScreenModel::AttrDump() const {
  // Rows keep their full width here, so the mark for a cell is at r * (kCols + 1) + c, counting
  // the newlines.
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
  // A linear position lets a run go on from the end of one row to the start of the next. It stops
  // at the last cell without scrolling, and the cursor stays put: from two cells before the end, a
  // count of 5 writes 2.
  int pos = screen_.cursor_row() * ScreenModel::kCols + screen_.cursor_col();
  if (!screen_.cursor_visible()) return;
  for (; count > 0 && pos < ScreenModel::kRows * ScreenModel::kCols; --count, ++pos)
    screen_.at(pos / ScreenModel::kCols, pos % ScreenModel::kCols) = Cell{ch, attr};
}

void VideoServices::ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  // The window is clipped before its height is taken, so a lines value is measured against the
  // part that is on the screen.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, ScreenModel::kRows - 1);
  right = std::min(right, ScreenModel::kCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // Zero, negative or too large a count blanks the whole window. Afterwards lines is between 1 and
  // height.
  if (lines <= 0 || lines >= height) lines = height;
  // Rows are copied in place from the top down. The source is below the target, so it is read
  // before it is overwritten; going upwards would spread the bottom rows over the window.
  for (int r = top; r <= bottom; ++r) {
    const int from = r + lines;
    for (int c = left; c <= right; ++c)
      screen_.at(r, c) = from <= bottom ? screen_.at(from, c) : Cell{' ', attr};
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
    // Returns before SetCursor, so a bell leaves a parked cursor parked.
    case 7: Bell(); return;
    case 8:
      if (col > 0) --col;
      break;
    // A line feed keeps the column; going to the start of the next row takes a 13 as well.
    case 10: ++row; break;
    case 13: col = 0; break;
    default:
      // Just the character changes; the cell keeps its attribute.
      screen_.at(row, col).ch = ch;
      if (++col == ScreenModel::kCols) {
        col = 0;
        ++row;
      }
      break;
  }
  // The row grows by at most one per call, so one scroll is enough. A character in the last column
  // of the last row is written first, then moves up with its row, and the cursor ends at column 0
  // of the blank last row.
  if (row == ScreenModel::kRows) {
    ScrollUp(1, kNormalAttr, 0, 0, ScreenModel::kRows - 1, ScreenModel::kCols - 1);
    row = ScreenModel::kRows - 1;
  }
  screen_.SetCursor(row, col);
}

}  // namespace kestryn
