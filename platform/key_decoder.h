#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestryn {

// A key as the PC keyboard reports it: a character code, and the scan code
// that tells keys without a character apart (ch == 0).
struct KeyEvent {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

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

// Turns the bytes a terminal sends into PC key events, one byte at a time.
// Escape sequences (CSI and SS3 forms) become extended keys; sequences it does
// not know (modified keys, mouse and focus reports) are swallowed whole. A
// lone Esc cannot be told from the start of a sequence until the caller says
// that no further byte came in time (Timeout()).
class KeyDecoder {
 public:
  // alt_prefix: Esc followed at once by a letter or digit is that key with
  // Alt, as a terminal sends it (a PC key with no character: the menu ignores
  // it). Without it, as from a pipe, it is an Esc and then the key.
  explicit KeyDecoder(bool alt_prefix = false) : alt_prefix_(alt_prefix) {}

  void Feed(std::uint8_t b, std::vector<KeyEvent>& out);
  // The escape timeout ran out, or the input ended: a pending Esc is a key.
  void Timeout(std::vector<KeyEvent>& out);
  // True while inside an escape sequence: the next read should time out.
  bool Pending() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEsc, kCsi, kCsiBracket, kSs3, kMouse };
  void FinishCsi(std::uint8_t final_byte, std::vector<KeyEvent>& out);
  void Plain(std::uint8_t b, std::vector<KeyEvent>& out);

  bool alt_prefix_;
  State state_ = State::kGround;
  std::string params_;
  bool odd_ = false;  // intermediate bytes or private markers seen
  int mouse_left_ = 0;
  bool after_cr_ = false;
};

// Decodes a whole byte string; a trailing lone Esc counts as a key.
std::vector<KeyEvent> DecodeKeys(const std::string& bytes);

}  // namespace kestryn
