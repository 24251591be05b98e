#include "platform/text/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

struct FinalKey {
  char final_byte;
  std::uint8_t scan;
};

// CSI <final> and SS3 <final> with no parameters.
constexpr std::array<FinalKey, 10> kLetterKeys{{
    {'A', scan::kUp},
    {'B', scan::kDown},
    {'C', scan::kRight},
    {'D', scan::kLeft},
    {'H', scan::kHome},
    {'F', scan::kEnd},
    {'P', scan::kF1},
    {'Q', scan::kF1 + 1},
    {'R', scan::kF1 + 2},
    {'S', scan::kF1 + 3},
}};

struct TildeKey {
  std::string_view param;
  std::uint8_t scan;
};

// CSI <n> ~ (xterm, VT220, rxvt and the Linux console).
constexpr std::array<TildeKey, 20> kTildeKeys{{
    {"1", scan::kHome},    {"7", scan::kHome},    {"2", scan::kInsert},  {"3", scan::kDelete},  {"4", scan::kEnd},
    {"8", scan::kEnd},     {"5", scan::kPgUp},    {"6", scan::kPgDn},    {"11", scan::kF1},     {"12", scan::kF1 + 1},
    {"13", scan::kF1 + 2}, {"14", scan::kF1 + 3}, {"15", scan::kF1 + 4}, {"17", scan::kF1 + 5}, {"18", scan::kF1 + 6},
    {"19", scan::kF1 + 7}, {"20", scan::kF1 + 8}, {"21", scan::kF1 + 9}, {"23", scan::kF11},    {"24", scan::kF12},
}};

std::uint8_t LetterScan(std::uint8_t f) {
  for (const auto& k : kLetterKeys)
    if (k.final_byte == static_cast<char>(f)) return k.scan;
  return 0;
}

}  // namespace

void KeyDecoder::Plain(std::uint8_t b, std::vector<KeyEvent>& out) {
  const bool paired = pairing_.IsPairedLf(b) && join_cr_lf_;
  switch (b) {
    case 13: out.push_back({13, 28}); return;
    case 10:
      if (!paired) out.push_back({13, 28});  // LF alone is Enter; CR LF is one
      return;
    case 127:
    case 8: out.push_back({8, 14}); return;  // the terminal's erase key
    case 9: out.push_back({9, 15}); return;
    case 0: out.push_back({0, scan::kNul}); return;
    default: out.push_back({b, 0}); return;
  }
}

std::uint8_t Cp437KeyFor(char32_t u) {
  const auto c = UnicodeToCp437(u);
  return c && *c >= 128 ? *c : kNoCp437Key;
}

void KeyDecoder::Feed(std::uint8_t b, std::vector<KeyEvent>& out) {
  while (!Step(b, out)) {
  }
}

// A parameter byte; past the longest real key the sequence is marked to be
// dropped and nothing more is kept.
void KeyDecoder::Param(std::uint8_t b) {
  if (params_.size() < kMaxParams)
    params_.push_back(static_cast<char>(b));
  else
    odd_ = true;
}

// The bytes of a character cut short are keys on their own, as they stand.
void KeyDecoder::Utf8Broken(std::vector<KeyEvent>& out) {
  for (std::size_t i = 0; i < utf8_have_; ++i) out.push_back({static_cast<std::uint8_t>(utf8_bytes_[i]), 0});
  utf8_have_ = 0;
  state_ = State::kGround;
}

bool KeyDecoder::Utf8Byte(std::uint8_t b, std::vector<KeyEvent>& out) {
  const auto lead = static_cast<std::uint8_t>(utf8_bytes_[0]);
  if (!utf8::FollowerFits(lead, utf8_have_, b)) {
    Utf8Broken(out);
    return false;
  }
  utf8_bytes_[utf8_have_++] = static_cast<char>(b);
  if (utf8_have_ <= utf8_need_) return true;
  char32_t u = lead & (0x3F >> utf8_need_);
  for (std::size_t i = 1; i < utf8_have_; ++i) u = (u << 6) | (static_cast<std::uint8_t>(utf8_bytes_[i]) & 0x3F);
  utf8_have_ = 0;
  state_ = State::kGround;
  out.push_back({Cp437KeyFor(u), 0, u});
  return true;
}

bool KeyDecoder::Step(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::kGround:
      if (b == 27) {
        state_ = State::kEsc;
        pairing_.Reset();
      } else if (utf8_ && utf8::Followers(b) > 0) {
        state_ = State::kUtf8;
        pairing_.Reset();
        utf8_bytes_[0] = static_cast<char>(b);
        utf8_have_ = 1;
        utf8_need_ = utf8::Followers(b);
      } else {
        Plain(b, out);
      }
      return true;
    case State::kUtf8: return Utf8Byte(b, out);
    case State::kEsc:
      if (b == '[') {
        state_ = State::kCsi;
        params_.clear();
        odd_ = false;
        sgr_mouse_ = false;
      } else if (b == 'O') {
        state_ = State::kSs3;
        params_.clear();
      } else {
        // Esc followed at once by another key: the Esc, then that key.
        state_ = State::kGround;
        out.push_back({27, 1});
        return false;
      }
      return true;
    case State::kCsi:
      if (params_.empty() && !odd_ && b == '[') {
        state_ = State::kCsiBracket;  // Linux console F1-F5: ESC [ [ A..E
      } else if (params_.empty() && !odd_ && !sgr_mouse_ && b == 'M') {
        state_ = State::kMouse;  // X10 mouse report: three raw bytes follow
        mouse_left_ = 3;
      } else if (params_.empty() && !odd_ && !sgr_mouse_ && b == '<') {
        sgr_mouse_ = true;  // SGR mouse report: ESC [ < b ; x ; y M (press) or m (release)
      } else if (b >= 0x30 && b <= 0x3f) {
        if ((b >= '0' && b <= '9') || b == ';')
          Param(b);
        else
          odd_ = true;  // '<', '=', '>', '?' private markers
      } else if (b >= 0x20 && b <= 0x2f) {
        odd_ = true;
      } else if (b >= 0x40 && b <= 0x7e) {
        state_ = State::kGround;
        if (sgr_mouse_)
          FinishSgrMouse(b, out);
        else
          FinishCsi(b, out);
      } else {
        // A control byte breaks the sequence off; it counts on its own.
        state_ = State::kGround;
        return false;
      }
      return true;
    case State::kCsiBracket:
      state_ = State::kGround;
      if (b >= 'A' && b <= 'E') out.push_back({0, static_cast<std::uint8_t>(scan::kF1 + (b - 'A'))});
      return true;
    case State::kSs3:
      if ((b >= '0' && b <= '9') || b == ';') {
        Param(b);  // a modifier: the key is not ours
        return true;
      }
      state_ = State::kGround;
      if (!params_.empty()) return true;
      if (std::uint8_t s = LetterScan(b))
        out.push_back({0, s});
      else if (b == 'M')
        out.push_back({13, 28});  // keypad Enter
      return true;
    case State::kMouse:
      mouse_bytes_[3 - mouse_left_] = b;
      if (--mouse_left_ == 0) {
        state_ = State::kGround;
        // Each byte is 32 past its value, the column and row 1-based.
        const int code = mouse_bytes_[0] - 32;
        const MouseReport m = MouseReportOf(code, mouse_bytes_[1] - 32, mouse_bytes_[2] - 32, (code & 3) == 3);
        if (m.kind != MouseReport::kNone) out.push_back({0, 0, 0, m});
      }
      return true;
  }
  return true;
}

void KeyDecoder::FinishCsi(std::uint8_t f, std::vector<KeyEvent>& out) {
  if (odd_) return;
  if (f == '~') {
    for (const auto& k : kTildeKeys)
      if (params_ == k.param) {
        out.push_back({0, k.scan});
        return;
      }
    return;
  }
  if (f == 'Z' && params_.empty()) {
    out.push_back({0, scan::kShiftTab});
    return;
  }
  // Plain letter finals; "1" alone is the same key (some terminals send it).
  if (params_.empty() || params_ == "1") {
    if (std::uint8_t s = LetterScan(f)) out.push_back({0, s});
  }
}

MouseReport MouseReportOf(int code, int col, int row, bool released) {
  if (col < 1 || row < 1 || code < 0 || (code & 32) != 0 || code >= 128) return {};
  MouseReport m;
  m.row = row - 1;
  m.col = col - 1;
  const int button = code & 3;
  if ((code & 64) != 0) {
    if (released || button > 1) return {};  // a wheel has no release; 66, 67 are sideways
    m.kind = button == 0 ? MouseReport::kWheelUp : MouseReport::kWheelDown;
    return m;
  }
  m.kind = released ? MouseReport::kRelease : MouseReport::kPress;
  m.button = static_cast<std::uint8_t>(button == 3 ? 0 : button);  // the old form's release names no button
  return m;
}

// ESC [ < code ; column ; row, then M for a press or m for a release. Numbers
// past any screen stand as they are capped: a cell no program shows.
void KeyDecoder::FinishSgrMouse(std::uint8_t f, std::vector<KeyEvent>& out) {
  if (odd_ || (f != 'M' && f != 'm')) return;
  int fields[3] = {};
  int field = 0;
  bool digits = false;
  for (char c : params_) {
    if (c == ';') {
      if (!digits || ++field > 2) return;
      digits = false;
      continue;
    }
    digits = true;
    fields[field] = std::min(fields[field] * 10 + (c - '0'), 100000);
  }
  if (field != 2 || !digits) return;
  const MouseReport m = MouseReportOf(fields[0], fields[1], fields[2], f == 'm');
  if (m.kind != MouseReport::kNone) out.push_back({0, 0, 0, m});
}

void KeyDecoder::Timeout(std::vector<KeyEvent>& out) {
  if (state_ == State::kEsc) out.push_back({27, 1});
  if (state_ == State::kUtf8) Utf8Broken(out);
  state_ = State::kGround;  // a sequence cut short is dropped
}

std::vector<KeyEvent> DecodeKeys(const std::string& bytes) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  for (char c : bytes) d.Feed(static_cast<std::uint8_t>(c), out);
  d.Timeout(out);
  return out;
}

}  // namespace kestryn
