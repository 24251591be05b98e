#include "platform/console/line_input.h"

#include <unistd.h>

#include <vector>

#include "platform/console/keyboard.h"
#include "platform/posix/signals.h"
#include "platform/text/byte_streams.h"
#include "platform/text/key_decoder.h"

namespace kestryn {
namespace {

// Sets a terminal mode for one read and puts the previous one back
// afterwards.
class ScopedMode {
 public:
  enum class Kind { kLine, kKey, kKeyEcho };
  ScopedMode(TerminalControl* terminal, Kind kind) : terminal_(terminal) {
    if (!terminal_) return;
    saved_ = terminal_->mode();
    terminal_->SetMode(kind == Kind::kLine  ? TerminalControl::Mode::kLine
                       : kind == Kind::kKey ? TerminalControl::Mode::kKeys
                                            : TerminalControl::Mode::kKeysEcho);
  }
  ~ScopedMode() {
    if (terminal_) terminal_->SetMode(saved_);
  }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;

 private:
  TerminalControl* terminal_;
  TerminalControl::Mode saved_ = TerminalControl::Mode::kKeys;
};

}  // namespace

LineInput::LineInput(ByteSource& source, TerminalControl& terminal, LineInputOptions options)
    : source_(source), terminal_(terminal.present() ? &terminal : nullptr), utf8_(options.utf8) {}

int LineInput::Next() {
  if (unread_ >= 0) {
    int b = unread_;
    unread_ = -1;
    return b;
  }
  if (ended_) return ByteSource::kEnd;
  if (before_wait_) before_wait_();
  int b = source_.Read(-1);
  if (b < 0) {
    ended_ = true;
    return ByteSource::kEnd;
  }
  return b;
}

LineInput::Line LineInput::ReadLine(Ends ends) {
  ScopedMode mode(terminal_, ScopedMode::Kind::kLine);
  Line line;
  for (;;) {
    int b = Next();
    if (b == ByteSource::kEnd) {
      line.ended_by_input = true;
      pairing_.Reset();
      return line;
    }
    if (pairing_.IsPairedLf(static_cast<unsigned char>(b))) continue;  // the LF of a line's CR LF
    const bool cr_ends = ends == Ends::kReturnOrLineFeed;
    if (b == '\n' || (b == '\r' && cr_ends)) return line;
    if (b == '\r') pairing_.Reset();  // a CR of the text pairs with nothing
    line.text.push_back(static_cast<char>(b));
  }
}

int LineInput::ReadKey(bool echo) {
  ScopedMode mode(terminal_, echo ? ScopedMode::Kind::kKeyEcho : ScopedMode::Kind::kKey);
  int b = Next();
  if (b >= 0 && pairing_.IsPairedLf(static_cast<unsigned char>(b))) b = Next();  // the LF of the last line's CR LF
  pairing_.Reset();
  if (terminal_ && (b == 27 || (utf8_ && b >= 0x80))) return TakeWholeKey(b);
  return b;
}

// An arrow or function key sends Esc and more bytes at once, a character
// beyond ASCII several bytes: the whole key is taken. A byte that turns out
// not to belong to it is kept for the next read.
int LineInput::TakeWholeKey(int first) {
  KeyDecoder decoder(/*alt_prefix=*/true, utf8_);
  std::vector<KeyEvent> keys;
  decoder.Feed(static_cast<std::uint8_t>(first), keys);
  while (decoder.Pending()) {
    int b = source_.Read(Keyboard::kEscTimeoutMs);
    if (b < 0) {
      if (b == ByteSource::kEnd) ended_ = true;
      decoder.Timeout(keys);
      break;
    }
    if (!decoder.Step(static_cast<std::uint8_t>(b), keys)) {
      unread_ = b;
      break;
    }
  }
  if (first == 27 || keys.empty()) return first;
  return keys.front().ch;
}

void LineInput::DiscardTypeAhead() {
  if (!terminal_) return;
  if (before_wait_) before_wait_();
  terminal_->DiscardTypeAhead();
}

void EndAsInterrupted() { signals::EndByInterrupt(); }

}  // namespace kestryn
