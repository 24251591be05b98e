#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console/keyboard.h"
#include "windows/text_windows.h"

namespace kestryn {

// Results of the menu besides an item number.
inline constexpr unsigned kMenuEscaped = 0;
inline constexpr unsigned kMenuLeftArrow = 255;
inline constexpr unsigned kMenuRightArrow = 256;
inline constexpr unsigned kMenuMaxItems = 19;

// A framed list of items under a title, at row and column (moved left when it
// would pass the right edge), the box width in columns or 0 for the
// narrowest. menu is "Title|Item 1|Item 2|..." up to its first NUL. Keys come
// from keys.ReadBiosKey(): Up, Down, Space, Home and End move the highlight,
// Enter chooses, Esc leaves (choice 0), and a key folded to upper case that
// an item starts with chooses that item at once. With close_always false a
// chosen item's box stays on the screen as the current window.
void PullDownMenu(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu, unsigned width,
                  bool close_always, unsigned& choice);

// The same; with side_keys, Left and Right end the menu with 255 and 256.
void PullDownMenuArrows(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu,
                        unsigned width, bool close_always, unsigned& choice, bool side_keys);

// The key code the menu works with, from a BIOS key.
std::uint8_t MenuKeyCode(KeyEvent key);

}  // namespace kestryn
