#include "platform/screen/screen_renderer.h"

#include <array>

#include "platform/text/cp437.h"
#include "platform/text/glyphs.h"
#include "platform/text/terminal_sequences.h"

namespace kestryn {
namespace {

// The shortest run of blanks erased instead of written: ECH of 6 is 4 bytes.
constexpr int kEraseRunMin = 6;

// PC colour numbers (blue is 1, red 4) to the terminal's (red 1, blue 4).
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// The SGR parameters of an attribute, after a reset.
std::string AttrParams(std::uint8_t attr) {
  if (attr == kNormalAttr) return "";
  if (attr == kHighlightAttr) return "7";
  const int fg = kPcToAnsi[attr & 7];
  const int bg = kPcToAnsi[(attr >> 4) & 7];
  std::string p = std::to_string((attr & 0x08 ? 90 : 30) + fg) + ";" + std::to_string(40 + bg);
  if (attr & 0x80) p += ";5";
  return p;
}

std::size_t GlyphLength(std::uint8_t ch, bool utf8) {
  if (!utf8) return 1;
  const char32_t u = Cp437ToUnicode(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

}  // namespace

std::string AttrSgr(std::uint8_t attr) {
  const std::string p = AttrParams(attr);
  return p.empty() ? std::string(term::kSgrReset) : term::Sgr("0;" + p);
}

void TerminalRenderer::SetAttr(std::uint8_t attr, std::string& s) {
  if (attr_ == attr) return;
  if (attr_ == kNormalAttr && attr != kNormalAttr) {
    s += term::Sgr(AttrParams(attr));  // nothing to reset first
  } else {
    s += AttrSgr(attr);
  }
  attr_ = attr;
}

void TerminalRenderer::MoveTo(int row, int col, std::string& s) {
  if (term_row_ == row && term_col_ == col) return;
  const int term_row = row - offset_;
  std::string best = term::CursorTo(term_row + 1, col + 1);
  if (term_row_ >= 0 && term_col_ >= 0) {
    // Relative moves: up or down, then along the row.
    std::string vertical;
    if (row < term_row_) vertical = term::CursorUp(term_row_ - row);
    if (row > term_row_) vertical = term::CursorDown(row - term_row_);
    std::string along;
    if (col != term_col_) {
      along = term::CursorToColumn(col + 1);
      std::string rel = col > term_col_ ? term::CursorForward(col - term_col_) : term::CursorBack(term_col_ - col);
      if (rel.size() < along.size()) along = rel;
    }
    if (vertical.size() + along.size() < best.size()) best = vertical + along;
  }
  s += best;
  term_row_ = row;
  term_col_ = col;
}

std::string TerminalRenderer::TooSmallLine(int rows, int cols) {
  std::string line = "Make the window at least " + std::to_string(kMinCols) + "x" + std::to_string(kMinRows) +
                     " (it is " + std::to_string(cols) + "x" + std::to_string(rows) + ")";
  if (cols > 1 && line.size() > static_cast<std::size_t>(cols - 1)) line.resize(static_cast<std::size_t>(cols - 1));
  return line;
}

void TerminalRenderer::SetTerminalSize(int rows, int cols) {
  term_rows_ = rows;
  term_cols_ = cols;
  const bool small = rows < kMinRows || cols < kMinCols;
  if (small != too_small_ || small) too_small_shown_ = false;
  too_small_ = small;
  Invalidate();
}

namespace {

std::size_t CellIndex(int row, int col) { return static_cast<std::size_t>(row * ScreenModel::kCols + col); }

}  // namespace

int TerminalRenderer::WantedOffset(const ScreenModel& model) const {
  // Row 24 comes into view only when there is something to see there.
  constexpr int kLast = ScreenModel::kRows - 1;
  if (term_rows_ > kLast) return 0;
  const bool bottom_used = !model.RowBlank(kLast) || (model.cursor_visible() && model.cursor_row() == kLast);
  return bottom_used ? 1 : 0;
}

std::string TerminalRenderer::Update(const ScreenModel& model) {
  std::string s;
  if (too_small_) {
    ShowTooSmall(s);
    return s;
  }
  if (const int offset = WantedOffset(model); offset != offset_) {
    // Every row moves on the terminal.
    offset_ = offset;
    Invalidate();
  }
  HideCursor(model, s);
  ClearIfCheaper(model, s);
  SendChangedCells(model, s);
  RingBells(model, s);
  PlaceCursor(model, s);
  return s;
}

void TerminalRenderer::ShowTooSmall(std::string& s) {
  // Drawing the screen would wrap and scroll: one line instead, until the
  // window is large enough again.
  if (too_small_shown_) return;
  too_small_shown_ = true;
  s += term::kSgrReset;
  s += term::kHomeAndClear;
  s += TooSmallLine(term_rows_, term_cols_);
}

void TerminalRenderer::HideCursor(const ScreenModel& model, std::string& s) {
  if (CursorShown(model) || cursor_shown_ == 0) return;
  s += term::kCursorHide;  // hidden before drawing, so it never flickers across
  cursor_shown_ = 0;
}

void TerminalRenderer::ClearIfCheaper(const ScreenModel& model, std::string& s) {
  // After a clear of the model (or with a terminal of unknown content),
  // clearing the terminal too is the cheaper way when few cells are left.
  if (known_ && model.clear_count() == clears_seen_) return;
  clears_seen_ = model.clear_count();
  std::size_t changed = 0;
  std::size_t not_blank = 0;
  for (int r = 0; r < ScreenModel::kRows; ++r)
    for (int c = 0; c < ScreenModel::kCols; ++c) {
      if (!(model.at(r, c) == shown_.at(r, c))) ++changed;
      if (!(model.at(r, c) == Cell{})) ++not_blank;
    }
  // A cleared model covers whatever a child left, so the terminal is
  // cleared too.
  if (known_ && !any_unknown_ && not_blank + 8 >= changed) return;
  SetAttr(kNormalAttr, s);
  s += term::kClearScreen;
  shown_.Clear();
  known_ = true;
  unknown_.fill(false);
  any_unknown_ = false;
}

bool TerminalRenderer::TakeCellToSend(const ScreenModel& model, int r, int c) {
  const std::size_t index = CellIndex(r, c);
  if (unknown_[index]) {
    if (!model.written(r, c)) return false;  // the child's output stays
    unknown_[index] = false;
    return true;
  }
  return !(model.at(r, c) == shown_.at(r, c));
}

void TerminalRenderer::FillShortGap(int r, int c, std::string& s) {
  // A short run of unchanged cells in the attribute in force is cheaper to
  // send again than a cursor move over it.
  if (term_row_ != r || term_col_ < 0 || term_col_ >= c || c - term_col_ > 4) return;
  std::size_t gap_bytes = 0;
  bool same_attr = true;
  for (int g = term_col_; g < c; ++g) {
    gap_bytes += GlyphLength(shown_.at(r, g).ch, utf8_);
    same_attr = same_attr && shown_.at(r, g).attr == attr_ && !unknown_[CellIndex(r, g)];
  }
  const std::size_t move_bytes = c - term_col_ == 1 ? 3 : 4;
  if (!same_attr || gap_bytes >= move_bytes) return;
  for (int g = term_col_; g < c; ++g) AppendGlyph(shown_.at(r, g).ch, utf8_, s);
  term_col_ = c;
}

int TerminalRenderer::EraseBlankRun(const ScreenModel& model, int r, int c, std::string& s) {
  // A run of blanks in the terminal's own colours is cheaper erased (ECH,
  // the cursor stays) than written, when it is long enough. The run ends at
  // the last of its cells that needs sending.
  int end = c;
  for (int e = c; e < ScreenModel::kCols && model.at(r, e) == Cell{}; ++e) {
    const bool unknown = unknown_[CellIndex(r, e)];
    if (unknown && !model.written(r, e)) break;  // the child's output stays
    if (unknown || !(shown_.at(r, e) == Cell{})) end = e + 1;
  }
  const int n = end - c;
  if (n < kEraseRunMin) return 0;
  SetAttr(kNormalAttr, s);
  s += term::EraseChars(n);
  for (int e = c; e < end; ++e) {
    shown_.at(r, e) = Cell{};
    unknown_[CellIndex(r, e)] = false;
  }
  return n;
}

void TerminalRenderer::SendCell(int r, int c, Cell cell, std::string& s) {
  SetAttr(cell.attr, s);
  AppendGlyph(cell.ch, utf8_, s);
  shown_.at(r, c) = cell;
  // Past the last column the terminal's cursor waits to wrap: not known.
  if (++term_col_ == ScreenModel::kCols) term_row_ = term_col_ = -1;
}

void TerminalRenderer::SendChangedCells(const ScreenModel& model, std::string& s) {
  for (int r = 0; r < ScreenModel::kRows; ++r) {
    if (!RowShown(r)) continue;
    for (int c = 0; c < ScreenModel::kCols; ++c) {
      if (!TakeCellToSend(model, r, c)) continue;
      FillShortGap(r, c, s);
      MoveTo(r, c, s);
      const Cell cell = model.at(r, c);
      if (cell == Cell{}) {
        if (const int erased = EraseBlankRun(model, r, c, s)) {
          c += erased - 1;
          continue;
        }
      }
      SendCell(r, c, cell, s);
    }
  }
}

void TerminalRenderer::RingBells(const ScreenModel& model, std::string& s) {
  for (unsigned b = bells_seen_; b != model.bell_count() && b - bells_seen_ < 3; ++b) s += '\a';
  bells_seen_ = model.bell_count();
}

void TerminalRenderer::PlaceCursor(const ScreenModel& model, std::string& s) {
  if (!CursorShown(model)) return;
  MoveTo(model.cursor_row(), model.cursor_col(), s);
  if (cursor_shown_ == 1) return;
  s += term::kCursorShow;
  cursor_shown_ = 1;
}

void TerminalRenderer::Render(const ScreenModel& model) {
  const std::string s = Update(model);
  if (s.empty()) return;
  out_.Write(s);
  out_.Flush();
}

void TerminalRenderer::Leave(const ScreenModel& model) {
  std::string s = Update(model);
  if (!too_small_ && !CursorShown(model)) MoveTo(LastShownRow(), 0, s);
  SetAttr(kNormalAttr, s);
  if (s.empty()) return;
  out_.Write(s);
  out_.Flush();
}

void TerminalRenderer::Finish(const ScreenModel& model) {
  std::string s = Update(model);
  // Reset before a new line scrolls in: it takes the colours in force.
  SetAttr(kNormalAttr, s);
  if (too_small_) {
    s += term::CursorToRow(2);  // under the line about the size
  } else {
    const int below = std::max(model.LastDrawnRow() + 1, offset_);
    if (RowShown(below)) {
      MoveTo(below, 0, s);
    } else {
      MoveTo(LastShownRow(), 0, s);
      s += "\r\n";
    }
  }
  s += term::kCursorShow;
  cursor_shown_ = 1;
  term_row_ = term_col_ = -1;
  out_.Write(s);
  out_.Flush();
}

}  // namespace kestryn
