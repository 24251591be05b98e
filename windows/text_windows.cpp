/*
 * Keeps a stack of text windows by saving a window's cells and cursor when another covers it, and
 * rebuilds the screen from those saved cells when the top one closes. The bottom stack entry is a
 * full-screen base made on the first open, so the program's own screen is saved and restored like
 * a window. Opening, closing and raising all set area_, the rectangle that WriteChar,
 * SetWindowCursor and ClearArea work in. The console writer is swapped when the first window opens
 * and put back when the last one closes.
 */
#include "windows/text_windows.h"

#include <algorithm>

#include "platform/console/in_out.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

constexpr std::size_t kTitleField = 80;
constexpr std::uint8_t kTopLeft = 201;
constexpr std::uint8_t kTopRight = 187;
constexpr std::uint8_t kBottomLeft = 200;
constexpr std::uint8_t kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205;
constexpr std::uint8_t kVertical = 186;

int Width(const Rect& r) { return r.right - r.left + 1; }

}  // namespace

TextWindows::TextWindows(VideoServices& video, InOut* io) : video_(video), io_(io), writer_(*this) {}

TextWindows::~TextWindows() {
  // A program may end with windows open; the console must not keep pointing
  // at a writer that is going away.
  if (count_ > 0 && io_) io_->SetScreenWriter(outer_writer_);
}

void TextWindows::RangeError() {
  ScreenModel& screen = video_.screen();
  // Starts a fresh line unless the cursor is visible at column 0; a parked cursor also takes this
  // branch.
  if (!screen.cursor_visible() || screen.cursor_col() != 0) {
    video_.Teletype(13);
    video_.Teletype(10);
  }
  for (char c : kRangeErrorMessage) video_.Teletype(static_cast<std::uint8_t>(c));
  video_.Teletype(13);
  video_.Teletype(10);
  throw ProgramExit{kExitFailure};
}

void TextWindows::CheckRect(const Rect& r) {
  if (r.top < 0 || r.left < 0 || r.bottom >= ScreenModel::kRows || r.right >= ScreenModel::kCols) RangeError();
}

// The frame costs one cell per side: a framed 5..9 by 10..20 window has the area 6..8 by 11..19.
Rect TextWindows::InsideOf(const Window& w) {
  Rect r = w.rect;
  if (w.framed) {
    ++r.top;
    ++r.left;
    --r.bottom;
    --r.right;
  }
  return r;
}

// Cells are stored row by row: in a 5..7 by 3..79 window (width 77), cell (6, 4) lands at index 1
// * 77 + 1 = 78. The bounds check comes first because the loop indexes the screen directly.
void TextWindows::Save(Window& w) {
  CheckRect(w.rect);
  const int width = Width(w.rect);
  w.saved.assign(static_cast<std::size_t>(std::max(0, (w.rect.bottom - w.rect.top + 1) * width)), Cell{});
  const ScreenModel& screen = video_.screen();
  for (int r = w.rect.top; r <= w.rect.bottom; ++r)
    for (int c = w.rect.left; c <= w.rect.right; ++c)
      w.saved[static_cast<std::size_t>((r - w.rect.top) * width + (c - w.rect.left))] = screen.at(r, c);
  w.has_saved = true;
  w.cursor_row = video_.CursorRow();
  w.cursor_col = video_.CursorCol();
}

// A window's saved contents into a screen image at its rectangle.
void TextWindows::CopyIn(const Window& w, ScreenModel& dest) {
  if (!w.has_saved) return;  // never covered, so never saved: nothing to bring back
  CheckRect(w.rect);
  const int width = Width(w.rect);
  for (int r = w.rect.top; r <= w.rect.bottom; ++r)
    for (int c = w.rect.left; c <= w.rect.right; ++c)
      dest.at(r, c) = w.saved[static_cast<std::size_t>((r - w.rect.top) * width + (c - w.rect.left))];
}

void TextWindows::ClearArea() {
  // A line count of 0 blanks the whole rectangle.
  video_.ScrollUp(0, attr_, area_.top, area_.left, area_.bottom, area_.right);
  video_.SetCursor(area_.top, area_.left);
}

WindowHandle TextWindows::OpenTextWindow(int top, int left, int bottom, int right, bool framed,
                                         std::string_view title) {
  if (stack_.empty()) {
    auto base = std::make_unique<Window>();
    base->title.assign(kTitleField, '\0');
    stack_.push_back(std::move(base));
  }
  // Must precede any drawing, which would overwrite the cells being saved. The new rectangle
  // itself is not checked until it is saved or closed.
  Save(*stack_.back());
  area_ = Rect{top, left, bottom, right};

  auto w = std::make_unique<Window>();
  w->rect = area_;
  w->framed = framed;
  w->serial = next_serial_++;
  w->title.assign(kTitleField, '\0');
  const int room = right - left - 1;
  if (auto nul = title.find('\0'); nul != std::string_view::npos) title = title.substr(0, nul);
  const int len = static_cast<int>(std::min(title.size(), kTitleField));
  if (len > 0) {
    // With left 3 and right 35, room is 31; an 8-character title starts at 11, leaving 12 columns
    // after it. A title as wide as room or wider starts at 0, and the drawing loop cuts it off.
    const int from = len < room ? (room - len) / 2 : 0;
    for (int i = 0; i < len && from + i < static_cast<int>(kTitleField); ++i)
      w->title[static_cast<std::size_t>(from + i)] = title[static_cast<std::size_t>(i)];
  }
  // Stays valid after the move, since only the pointer goes into the stack.
  const Window& win = *w;
  stack_.push_back(std::move(w));

  if (framed) {
    auto put = [this](int r, int c, std::uint8_t ch) {
      video_.SetCursor(r, c);
      video_.WriteCharAttr(ch, attr_, 1);
    };
    put(top, left, kTopLeft);
    for (int p = 0; p < room; ++p) {
      const char t = p < static_cast<int>(kTitleField) ? win.title[static_cast<std::size_t>(p)] : '\0';
      put(top, left + 1 + p, t == '\0' ? kHorizontal : static_cast<std::uint8_t>(t));
    }
    put(top, right, kTopRight);
    for (int r = top + 1; r < bottom; ++r) {
      put(r, left, kVertical);
      put(r, right, kVertical);
    }
    put(bottom, left, kBottomLeft);
    for (int c = left + 1; c < right; ++c) put(bottom, c, kHorizontal);
    put(bottom, right, kBottomRight);
    area_ = InsideOf(win);
  }
  if (count_ == 0 && io_) outer_writer_ = io_->SetScreenWriter(&writer_);
  ++count_;
  // Runs after area_ has been narrowed, so the frame survives the clearing.
  ClearArea();
  // Until it is first saved, its cursor is where opening leaves it: a window
  // covered only by a raise without redraw is never saved, and a close onto
  // it must still put the cursor in its area.
  stack_.back()->cursor_row = area_.top;
  stack_.back()->cursor_col = area_.left;
  return WindowHandle{win.serial};
}

void TextWindows::CloseTextWindow() {
  if (count_ == 0) return;
  ScreenModel shadow;
  // Layers the remaining windows from the bottom up, so higher ones overwrite lower ones. Only the
  // closing window's rectangle is then copied to the screen.
  for (std::size_t i = 0; i + 1 < stack_.size(); ++i) CopyIn(*stack_[i], shadow);
  const Rect r = stack_.back()->rect;
  CheckRect(r);
  ScreenModel& screen = video_.screen();
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) screen.at(row, col) = shadow.at(row, col);
  stack_.pop_back();
  const Window& below = *stack_.back();
  area_ = InsideOf(below);
  video_.SetCursor(below.cursor_row, below.cursor_col);
  if (--count_ == 0 && io_) io_->SetScreenWriter(outer_writer_);
}

void TextWindows::RaiseTextWindow(WindowHandle window, bool redraw) {
  // Skips the base entry, which can't be raised; an empty stack has nothing to skip.
  auto it = std::find_if(stack_.begin() + (stack_.empty() ? 0 : 1), stack_.end(),
                         [&](const auto& w) { return w->serial == window.serial; });
  if (it == stack_.end() || it + 1 == stack_.end()) return;
  // Saved while still on top, before the reordering changes which window is last.
  if (redraw) Save(*stack_.back());
  std::unique_ptr<Window> w = std::move(*it);
  stack_.erase(it);
  stack_.push_back(std::move(w));
  Window& top = *stack_.back();
  area_ = InsideOf(top);
  // A window that was never saved has no cells to redraw, so the screen and cursor stay as they
  // are.
  if (redraw && top.has_saved) {
    CheckRect(top.rect);
    CopyIn(top, video_.screen());
    video_.SetCursor(top.cursor_row, top.cursor_col);
  }
}

void TextWindows::SetWindowCursor(int row, int col) {
  // The inner max keeps the upper bound from falling below 0, as std::clamp requires.
  row = std::clamp(row, 0, std::max(0, area_.bottom - area_.top));
  col = std::clamp(col, 0, std::max(0, area_.right - area_.left));
  video_.SetCursor(area_.top + row, area_.left + col);
}

void TextWindows::PutCell(std::uint8_t ch, std::uint8_t attr) { video_.WriteCharAttr(ch, attr, 1); }

void TextWindows::ParkCursor() { video_.SetCursor(ScreenModel::kRows, 0); }

// Each case only works out the next position; wrapping, scrolling and the final cursor move are
// shared below. The bell returns early and leaves the cursor alone.
void TextWindows::WriteChar(std::uint8_t c) {
  int row = video_.CursorRow();
  int col = video_.CursorCol();
  switch (c) {
    case 7: video_.Bell(); return;
    case kLineEnd:
      col = area_.left;
      ++row;
      break;
    case 13: col = area_.left; break;
    case 10: ++row; break;
    case 12:
      ClearArea();
      row = area_.top;
      col = area_.left;
      break;
    case 127:
      if (col > area_.left) {
        --col;
        video_.SetCursor(row, col);
        video_.WriteCharAttr(' ', attr_, 1);
      }
      break;
    case 8:
      if (col > area_.left) --col;
      break;
    // Tab stops count from the area's left edge: offset 2 goes to 8, offset 8 to 16.
    case 9: col = area_.left + ((col - area_.left) / 8 + 1) * 8; break;
    default:
      video_.WriteCharAttr(c, attr_, 1);
      ++col;
      break;
  }
  // Wraps as soon as the last column is filled, without waiting for the next character.
  if (col > area_.right) {
    col = area_.left;
    ++row;
  }
  if (row > area_.bottom) {
    // A one-row area has no line to move up, so it is blanked instead.
    if (area_.top == area_.bottom) {
      video_.ScrollUp(0, attr_, area_.top, area_.left, area_.bottom, area_.right);
    } else {
      video_.ScrollUp(1, attr_, area_.top, area_.left, area_.bottom, area_.right);
    }
    row = area_.bottom;
  }
  video_.SetCursor(row, col);
}

// Clears the entire screen, not just the current area, and leaves the window stack untouched.
void TextWindows::Writer::ClearScreen() {
  layer_.video_.screen().Clear(layer_.attr_);
  layer_.video_.SetCursor(0, 0);
}

}  // namespace kestryn
