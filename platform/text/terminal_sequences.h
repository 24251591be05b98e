#pragma once

#include <string>
#include <string_view>

namespace kestryn {

// The control sequences the programs send a terminal, by name; rows and
// columns as the terminal counts them, from 1. Nothing else spells out an
// escape sequence.
namespace term {

inline constexpr std::string_view kCsi = "\x1b[";

// The whole screen erased (the cursor stays), and the cursor to the top left.
inline constexpr std::string_view kClearScreen = "\x1b[2J";
inline constexpr std::string_view kCursorHome = "\x1b[H";
// Home, then clear: a clear as a line program sends it.
inline constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[2J";

inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";

// The attributes back to the terminal's own (SGR 0).
inline constexpr std::string_view kSgrReset = "\x1b[m";

// Mouse reports: clicks and the wheel (1000) in the SGR form (1006); off in
// the other order.
inline constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

// CSI, the number (left out when it is 1, the default), the final byte.
inline std::string CsiCount(int n, char final_byte) {
  std::string s(kCsi);
  if (n != 1) s += std::to_string(n);
  s += final_byte;
  return s;
}
inline std::string CursorUp(int n) { return CsiCount(n, 'A'); }
inline std::string CursorDown(int n) { return CsiCount(n, 'B'); }
inline std::string CursorForward(int n) { return CsiCount(n, 'C'); }
inline std::string CursorBack(int n) { return CsiCount(n, 'D'); }
// ECH: n cells from the cursor erased, the cursor stays.
inline std::string EraseChars(int n) { return CsiCount(n, 'X'); }

// The cursor to a column of its row (CHA), to the start of a row, to a cell.
inline std::string CursorToColumn(int col) { return std::string(kCsi) + std::to_string(col) + "G"; }
inline std::string CursorToRow(int row) { return std::string(kCsi) + std::to_string(row) + "H"; }
inline std::string CursorTo(int row, int col) {
  if (row == 1 && col == 1) return std::string(kCursorHome);
  return std::string(kCsi) + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// SGR with parameters ("7", "0;31;44"); empty parameters reset.
inline std::string Sgr(std::string_view params) { return std::string(kCsi) + std::string(params) + "m"; }

}  // namespace term
}  // namespace kestryn
