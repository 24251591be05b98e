#include "windows/pull_down_menu.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace kestryn {
namespace {

// The keys the menu knows, by their key codes.
constexpr std::uint8_t kCodeEnter = '\r';
constexpr std::uint8_t kCodeEsc = 0x1B;
constexpr std::uint8_t kCodeSpace = ' ';
constexpr std::uint8_t kCodeHome = MenuCodeOfScan(scan::kHome);
constexpr std::uint8_t kCodeUp = MenuCodeOfScan(scan::kUp);
constexpr std::uint8_t kCodeLeft = MenuCodeOfScan(scan::kLeft);
constexpr std::uint8_t kCodeRight = MenuCodeOfScan(scan::kRight);
constexpr std::uint8_t kCodeEnd = MenuCodeOfScan(scan::kEnd);
constexpr std::uint8_t kCodeDown = MenuCodeOfScan(scan::kDown);

// The working copy of a menu string: '|' turned into NUL, with the index
// where each field starts (entry k is item k; entry n + 1 is one past the end
// plus one, so item k ends two before entry k + 1).
struct Fields {
  std::string text;
  std::array<std::size_t, kMenuMaxItems + 2> start{};
  unsigned count = 0;
  std::size_t longest = 0;

  std::string_view Item(unsigned k) const {
    return std::string_view(text).substr(start[k], start[k + 1] - 1 - start[k]);
  }
};

// Split: the menu string up to its first NUL, cut at each '|'. More items
// than the table holds is the range error, before anything is drawn.
Fields SplitMenu(TextWindows& windows, std::string_view menu) {
  Fields f;
  f.text = std::string(menu.substr(0, menu.find('\0')));
  std::size_t field = 0;
  for (std::size_t i = 0; i < f.text.size(); ++i) {
    if (f.text[i] == '|') {
      f.text[i] = '\0';
      // The table holds 19 items; the entry behind the last is needed too.
      if (++f.count > kMenuMaxItems) windows.RangeError();
      f.start[f.count] = i + 1;
      f.longest = std::max(f.longest, field);
      field = 0;
    } else {
      ++field;
    }
  }
  f.start[f.count + 1] = f.text.size() + 1;
  f.longest = std::max(f.longest, field);
  return f;
}

// Width: the columns inside the frame; the width asked for counts the frame,
// and the longest field (title or item) gets a blank on each side.
int InnerWidth(const Fields& f, unsigned width) {
  unsigned inner = width > 2 ? width - 2 : width;
  if (f.longest + 2 > inner) inner = static_cast<unsigned>(f.longest + 2);
  return static_cast<int>(inner);
}

// Placement: the box's left column, moved left when its right frame would
// reach the last column.
int PlaceColumn(const TextWindows& windows, int column, int inner) {
  if (column + inner + 1 >= windows.Columns()) return windows.Columns() - inner - 2;
  return column;
}

// Box: the framed window under the title, one row per item, the first
// highlighted.
class MenuBox {
 public:
  MenuBox(TextWindows& windows, const Fields& f, int row, int column, int inner)
      : windows_(windows), f_(f), top_(row), left_(column), inner_(inner) {
    windows_.OpenTextWindow(row, column, row + static_cast<int>(count()) + 1, column + inner + 1, true, f_.text);
    for (unsigned k = 1; k <= count(); ++k) Draw(k, k == 1);
  }

  unsigned count() const { return f_.count; }
  std::string_view Item(unsigned k) const { return f_.Item(k); }

  // The item whose row a screen cell is on, inside the frame; 0 for any
  // other cell (the frame, the title, the screen around the box).
  unsigned ItemAt(int row, int col) const {
    if (col <= left_ || col > left_ + inner_) return 0;
    const int k = row - top_;
    return k >= 1 && k <= static_cast<int>(count()) ? static_cast<unsigned>(k) : 0;
  }

  // Item k's row: a blank, the item, blanks to the frame. 0 (no items) draws
  // nothing.
  void Draw(unsigned k, bool highlighted) {
    if (k < 1 || k > count()) return;
    const std::uint8_t attr = highlighted ? kHighlightAttr : kNormalAttr;
    const std::string_view item = Item(k);
    for (int col = 0; col < inner_; ++col) {
      const std::size_t i = static_cast<std::size_t>(col - 1);
      const char ch = col >= 1 && i < item.size() ? item[i] : ' ';
      windows_.SetWindowCursor(static_cast<int>(k) - 1, col);
      windows_.PutCell(static_cast<std::uint8_t>(ch), attr);
    }
  }

 private:
  TextWindows& windows_;
  const Fields& f_;
  int top_;
  int left_;
  int inner_;
};

// The item a key chooses at once: the first whose first character is the
// key's code (already folded to upper case).
std::optional<unsigned> ItemStartingWith(const MenuBox& box, std::uint8_t code) {
  for (unsigned k = 1; k <= box.count(); ++k) {
    const std::string_view item = box.Item(k);
    if (!item.empty() && static_cast<std::uint8_t>(item[0]) == code) return k;
  }
  return std::nullopt;
}

// The highlight after a moving key (with no items it stays 0); nothing for
// any other key.
std::optional<unsigned> Moved(std::uint8_t code, unsigned c, unsigned n) {
  switch (code) {
    case kCodeUp: return c <= 1 ? n : c - 1;
    case kCodeDown:
    case kCodeSpace: return c >= n ? (n > 0 ? 1 : 0) : c + 1;
    case kCodeHome: return n > 0 ? 1 : 0;
    case kCodeEnd: return n;
    default: return std::nullopt;
  }
}

// What the mouse does in the menu, as the key that does the same: a press
// of the left button on an item chooses it (the highlight moved there, then
// Enter), the wheel moves the highlight as Up and Down do. Anything else (a
// release, another button, a click off the items) does nothing.
struct MouseAction {
  unsigned item = 0;  // the item to highlight first, or 0
  std::optional<std::uint8_t> code;
};

MouseAction MouseInMenu(const MouseReport& m, const MenuBox& box) {
  switch (m.kind) {
    case MouseReport::kWheelUp: return {0, kCodeUp};
    case MouseReport::kWheelDown: return {0, kCodeDown};
    case MouseReport::kPress:
      if (m.button == 0)
        if (const unsigned k = box.ItemAt(m.row, m.col)) return {k, kCodeEnter};
      return {};
    default: return {};
  }
}

// Key loop: reads keys until one ends the menu and gives how it ended. A
// moving key moves the highlight, even where an item starts with its code;
// any other key chooses the item it starts, if one does. Every key that does
// not end the menu at once redraws the highlighted row, moved or not. While
// it waits the terminal reports the mouse, where it can.
MenuChoice ReadChoice(TextWindows& windows, Keyboard& keys, MenuBox& box, bool side_keys) {
  const unsigned n = box.count();
  // With no items there is nothing to choose: Enter leaves as Esc does.
  unsigned c = n > 0 ? 1 : 0;
  const Keyboard::MouseReports mouse(keys);
  for (;;) {
    windows.ParkCursor();
    const KeyEvent key = keys.ReadBiosKeyOrMouse();
    std::uint8_t code = MenuKeyCode(key);
    if (key.is_mouse()) {
      const MouseAction action = MouseInMenu(key.mouse, box);
      if (!action.code) continue;
      if (action.item != 0 && action.item != c) {
        box.Draw(c, false);
        c = action.item;
        box.Draw(c, true);
      }
      code = *action.code;
    }
    if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 'a' + 'A');
    if (code == kCodeEnter) return c > 0 ? MenuChoice::Item(c) : MenuChoice::Escape();
    if (code == kCodeEsc) return MenuChoice::Escape();
    if (side_keys && code == kCodeLeft) return MenuChoice::Left();
    if (side_keys && code == kCodeRight) return MenuChoice::Right();
    box.Draw(c, false);
    const std::optional<unsigned> moved = Moved(code, c, n);
    const std::optional<unsigned> at_once = moved ? std::nullopt : ItemStartingWith(box, code);
    if (moved) c = *moved;
    if (at_once) c = *at_once;
    box.Draw(c, true);
    if (at_once) return MenuChoice::Item(c);
  }
}

// Leaving: the box closes, except that a chosen item's box stays as the
// current window when close_always is false.
void Leave(TextWindows& windows, MenuChoice choice, bool close_always) {
  if (close_always || choice.kind != MenuChoice::kItem) windows.CloseTextWindow();
}

}  // namespace

MenuChoice PullDownMenu(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu,
                        unsigned width, bool close_always) {
  return PullDownMenuArrows(windows, keys, row, column, menu, width, close_always, false);
}

MenuChoice PullDownMenuArrows(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu,
                              unsigned width, bool close_always, bool side_keys) {
  const Fields fields = SplitMenu(windows, menu);
  const int inner = InnerWidth(fields, width);
  MenuBox box(windows, fields, row, PlaceColumn(windows, column, inner), inner);
  const MenuChoice choice = ReadChoice(windows, keys, box, side_keys);
  Leave(windows, choice, close_always);
  return choice;
}

}  // namespace kestryn
