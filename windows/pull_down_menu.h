#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/keyboard.h"
#include "platform/text/key_decoder.h"
#include "windows/text_windows.h"

namespace kestryn {

inline constexpr unsigned kMenuMaxItems = 19;

// How a menu call ended: an item chosen (item 1 to the number of items), or
// the menu left with Esc, Left or Right (the last two only with side keys).
struct MenuChoice {
  enum Kind { kItem, kEscape, kLeft, kRight };
  Kind kind = kEscape;
  unsigned item = 0;  // 0 unless kind is kItem

  static constexpr MenuChoice Item(unsigned k) { return {kItem, k}; }
  static constexpr MenuChoice Escape() { return {kEscape, 0}; }
  static constexpr MenuChoice Left() { return {kLeft, 0}; }
  static constexpr MenuChoice Right() { return {kRight, 0}; }
  bool operator==(const MenuChoice&) const = default;
};

// A framed list of items under a title, at row and column (moved left when it
// would pass the right edge), the box width in columns or 0 for the
// narrowest. menu is "Title|Item 1|Item 2|..." up to its first NUL. Keys come
// from keys.ReadBiosKeyOrMouse(): Up, Down, Space, Home and End move the
// highlight, Enter chooses, Esc leaves, and a key folded to upper case that
// an item starts with chooses that item at once. Where the keyboard has a
// mouse, the terminal reports it while the menu waits: a left click on an
// item chooses it as Enter would, the wheel moves the highlight as Up and
// Down, and any other click does nothing. With close_always false a chosen
// item's box stays on the screen as the current window; otherwise, and
// whenever no item is chosen, the box is closed.
[[nodiscard]] MenuChoice PullDownMenu(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu,
                                      unsigned width, bool close_always);

// The same; with side_keys, Left and Right end the menu too.
[[nodiscard]] MenuChoice PullDownMenuArrows(TextWindows& windows, Keyboard& keys, int row, int column,
                                            std::string_view menu, unsigned width, bool close_always, bool side_keys);

// The menu's code for a key without a character: 114 past its scan code, in
// a byte (Up 186, Shift-Tab 129), except the scan codes 3 (Ctrl-@) and 0,
// whose sums are the letters u and r: they give 0 and 128.
constexpr std::uint8_t MenuCodeOfScan(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::kNul: return 0;
    case 0: return 128;
    default: return static_cast<std::uint8_t>((scan_code + 114) % 256);
  }
}

// The key code the menu works with, from a BIOS key: its character, or for a
// key without one MenuCodeOfScan.
constexpr std::uint8_t MenuKeyCode(KeyEvent key) { return key.ch != 0 ? key.ch : MenuCodeOfScan(key.scan); }

}  // namespace kestryn
