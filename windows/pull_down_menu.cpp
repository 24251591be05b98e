#include "windows/pull_down_menu.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestryn {
namespace {

constexpr std::uint8_t kCodeEnter = 13;
constexpr std::uint8_t kCodeEsc = 27;
constexpr std::uint8_t kCodeSpace = 32;
constexpr std::uint8_t kCodeHome = 185;
constexpr std::uint8_t kCodeUp = 186;
constexpr std::uint8_t kCodeLeft = 189;
constexpr std::uint8_t kCodeRight = 191;
constexpr std::uint8_t kCodeEnd = 193;
constexpr std::uint8_t kCodeDown = 194;

// The working copy of a menu string: '|' turned into NUL, with the index
// where each field starts (entry k is item k; entry n + 1 is one past the end
// plus one, so item k ends two before entry k + 1).
struct Fields {
  std::string text;
  std::array<std::size_t, kMenuMaxItems + 2> start{};
  unsigned count = 0;
  std::size_t longest = 0;

  std::string_view Item(unsigned k) const { return std::string_view(text).substr(start[k], start[k + 1] - 1 - start[k]); }
};

}  // namespace

std::uint8_t MenuKeyCode(KeyEvent key) {
  if (key.ch != 0) return key.ch;
  switch (key.scan) {
    case 3: return 0;
    case 0: return 128;
    case 15: return 129;
    default: return static_cast<std::uint8_t>((key.scan + 114) % 256);
  }
}

void PullDownMenu(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu,
                  unsigned width, bool close_always, unsigned& choice) {
  PullDownMenuArrows(windows, keys, row, column, menu, width, close_always, choice, false);
}

void PullDownMenuArrows(TextWindows& windows, Keyboard& keys, int row, int column, std::string_view menu,
                        unsigned width, bool close_always, unsigned& choice, bool side_keys) {
  // Split.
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
  const unsigned n = f.count;
  f.start[n + 1] = f.text.size() + 1;
  f.longest = std::max(f.longest, field);

  // Width and placement.
  unsigned inner = width > 2 ? width - 2 : width;
  if (f.longest + 2 > inner) inner = static_cast<unsigned>(f.longest + 2);
  const int w = static_cast<int>(inner);
  if (column + w + 1 >= windows.Columns()) column = windows.Columns() - w - 2;

  windows.OpenTextWindow(row, column, row + static_cast<int>(n) + 1, column + w + 1, true, f.text);
  auto draw = [&](unsigned k, bool highlighted) {
    if (k < 1 || k > n) return;
    const std::uint8_t attr = highlighted ? kHighlightAttr : kNormalAttr;
    const std::string_view item = f.Item(k);
    for (int col = 0; col < w; ++col) {
      const std::size_t i = static_cast<std::size_t>(col - 1);
      const char ch = col >= 1 && i < item.size() ? item[i] : ' ';
      windows.SetWindowCursor(static_cast<int>(k) - 1, col);
      windows.PutCell(static_cast<std::uint8_t>(ch), attr);
    }
  };
  for (unsigned k = 1; k <= n; ++k) draw(k, k == 1);
  // With no items there is nothing to choose: Enter leaves as Esc does.
  unsigned c = n > 0 ? 1 : 0;

  for (;;) {
    windows.ParkCursor();
    std::uint8_t code = MenuKeyCode(keys.ReadBiosKey());
    if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 'a' + 'A');
    if (code == kCodeEnter) {
      choice = c;
      break;
    }
    if (code == kCodeEsc) {
      choice = kMenuEscaped;
      break;
    }
    if (side_keys && code == kCodeLeft) {
      choice = kMenuLeftArrow;
      break;
    }
    if (side_keys && code == kCodeRight) {
      choice = kMenuRightArrow;
      break;
    }
    draw(c, false);
    bool chosen = false;
    switch (code) {
      case kCodeUp: c = c <= 1 ? n : c - 1; break;
      case kCodeDown:
      case kCodeSpace: c = c >= n ? (n > 0 ? 1 : 0) : c + 1; break;
      case kCodeHome: c = n > 0 ? 1 : 0; break;
      case kCodeEnd: c = n; break;
      default:
        for (unsigned k = 1; k <= n; ++k) {
          const std::string_view item = f.Item(k);
          if (!item.empty() && static_cast<std::uint8_t>(item[0]) == code) {
            c = k;
            chosen = true;
            break;
          }
        }
        break;
    }
    draw(c, true);
    if (chosen) {
      choice = c;
      break;
    }
  }
  if (close_always || choice == kMenuEscaped || choice == kMenuLeftArrow || choice == kMenuRightArrow)
    windows.CloseTextWindow();
}

}  // namespace kestryn
