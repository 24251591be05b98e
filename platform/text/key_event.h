#pragma once

#include <cstdint>

namespace kestryn {

// How long a reader waits after an Esc, or inside a UTF-8 character, for
// the rest of the key before it takes what it has.
inline constexpr int kKeySequenceWaitMs = 40;

// What a terminal reports of its mouse (while a program has asked for it):
// a button pressed or let go, or the wheel turned, at a cell counted from 0
// (the terminal's rows and columns).
struct MouseReport {
  enum Kind : std::uint8_t { kNone, kPress, kRelease, kWheelUp, kWheelDown };
  Kind kind = kNone;
  std::uint8_t button = 0;  // 0 left, 1 middle, 2 right (press and release)
  int row = 0;
  int col = 0;
  bool operator==(const MouseReport&) const = default;
};

// A key as the PC keyboard reports it: a character code, and the scan code
// that tells keys without a character apart (ch == 0). A character beyond
// ASCII typed at a UTF-8 terminal also carries what was typed (text): its
// code is then its code page 437 byte, or kNoCp437Key where it has none.
// A mouse report is an event with no key (ch and scan 0) and mouse set.
struct KeyEvent {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  char32_t text = 0;
  MouseReport mouse = {};
  bool is_mouse() const { return mouse.kind != MouseReport::kNone; }
  bool operator==(const KeyEvent&) const = default;
};

// The code of a typed character that code page 437 cannot show: a key that
// no prompt gives a meaning (no letter, digit, blank or control key, and below
// the digits, so it counts no allowances either).
inline constexpr std::uint8_t kNoCp437Key = '#';

// The key code of a character beyond ASCII: its code page 437 byte (128 to
// 255; never a control code), or kNoCp437Key.
std::uint8_t Cp437KeyFor(char32_t u);

// PC scan codes of the keys without a character.
namespace scan {
inline constexpr std::uint8_t kNul = 3;  // Ctrl-@ / Ctrl-Space
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

}  // namespace kestryn
