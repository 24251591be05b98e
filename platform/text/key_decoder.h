#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/key_event.h"
#include "platform/text/line_ends.h"

namespace kestryn {

// Turns the bytes a terminal sends into PC key events, one byte at a time.
// Escape sequences (CSI and SS3 forms) become extended keys; mouse reports
// (the SGR form ESC [ < b ; x ; y M/m and the older ESC [ M b x y) become
// mouse events; sequences it does not know (modified keys, focus reports)
// are swallowed whole. A lone Esc cannot be told from the start of a
// sequence until the caller says that no further byte came in time
// (Timeout()); Esc followed by a key that starts no sequence is Esc and then
// that key (no program here has an Alt key). A sequence longer than any key
// is dropped whole, however long it runs, and nothing of it is kept.
class KeyDecoder {
 public:
  // The parameter bytes kept of one sequence; real keys need far fewer.
  static constexpr std::size_t kMaxParams = 32;

  // utf8: the bytes of one UTF-8 character are one key (a terminal in a
  // UTF-8 locale); without it every byte is a key.
  // join_cr_lf: an LF right after a CR belongs to it (one Enter); without
  // it every LF is Enter, for a caller that drops that LF itself.
  explicit KeyDecoder(bool utf8 = false, bool join_cr_lf = true) : utf8_(utf8), join_cr_lf_(join_cr_lf) {}

  // Takes one byte. False when the byte was not used because it ends what
  // came before it (an Esc followed by a key, a cut-short sequence): the
  // caller hands it in again, or to whatever reads next.
  bool Step(std::uint8_t b, std::vector<KeyEvent>& out);
  // Step, handing a byte that was not used straight back in.
  void Feed(std::uint8_t b, std::vector<KeyEvent>& out);
  // The escape timeout ran out, or the input ended: a pending Esc is a key.
  void Timeout(std::vector<KeyEvent>& out);
  // True while inside an escape sequence or a UTF-8 character: the next read
  // should time out.
  bool Pending() const { return state_ != State::kGround; }
  // The memory held for the sequence being read.
  std::size_t held_bytes() const { return params_.capacity(); }

 private:
  enum class State { kGround, kEsc, kCsi, kCsiBracket, kSs3, kMouse, kUtf8 };
  void FinishCsi(std::uint8_t final_byte, std::vector<KeyEvent>& out);
  void FinishSgrMouse(std::uint8_t final_byte, std::vector<KeyEvent>& out);
  void Plain(std::uint8_t b, std::vector<KeyEvent>& out);
  void Param(std::uint8_t b);
  bool Utf8Byte(std::uint8_t b, std::vector<KeyEvent>& out);
  void Utf8Broken(std::vector<KeyEvent>& out);

  bool utf8_;
  bool join_cr_lf_;
  State state_ = State::kGround;
  std::string params_;
  bool odd_ = false;        // intermediate bytes or private markers seen, or too long
  bool sgr_mouse_ = false;  // the sequence began ESC [ <
  int mouse_left_ = 0;
  std::uint8_t mouse_bytes_[3] = {};
  CrLfPairing pairing_;
  char utf8_bytes_[4] = {};
  std::size_t utf8_have_ = 0;
  std::size_t utf8_need_ = 0;
};

// The mouse event of a report's button code (the xterm encoding: the low two
// bits the button, 32 a motion, 64 the wheel) at a 1-based column and row;
// kNone for what no program here acts on (a motion, other buttons).
MouseReport MouseReportOf(int code, int col, int row, bool released);

// Decodes a whole byte string; a trailing lone Esc counts as a key.
std::vector<KeyEvent> DecodeKeys(const std::string& bytes);

}  // namespace kestryn
