#include "platform/line_input.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace kestryn {
namespace {

// A terminal that changes nothing: the bytes of a test, read as a terminal
// would send them.
class InertTerminal final : public TerminalControl {
 public:
  bool present() const override { return true; }
  void SetMode(Mode m) override { mode_ = m; }
  Mode mode() const override { return mode_; }
  void DiscardInput() override {}
  std::optional<TerminalSize> Size() const override { return std::nullopt; }

 private:
  Mode mode_ = Mode::kKeys;
};
InertTerminal g_inert;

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

LineInput::LineInput(ByteSource& source, TerminalControl& terminal)
    : source_(source), terminal_(terminal.present() ? &terminal : nullptr) {}

LineInput::LineInput(ByteSource& source, bool terminal)
    : source_(source), terminal_(terminal ? &g_inert : nullptr) {}

int LineInput::Next() {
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
      skip_lf_ = false;
      return line;
    }
    const bool skip = skip_lf_;
    skip_lf_ = false;
    if (b == '\n') {
      if (skip) continue;  // the LF of a CR LF pair
      return line;
    }
    if (b == '\r' && ends == Ends::kReturnOrLineFeed) {
      skip_lf_ = true;
      return line;
    }
    line.text.push_back(static_cast<char>(b));
  }
}

int LineInput::ReadKey(bool echo) {
  ScopedMode mode(terminal_, echo ? ScopedMode::Kind::kKeyEcho : ScopedMode::Kind::kKey);
  int b = Next();
  if (b == '\n' && skip_lf_) b = Next();  // the LF of the last line's CR LF
  skip_lf_ = false;
  if (b == 27 && terminal_) SwallowEscapeSequence();
  return b;
}

// An arrow or function key sends Esc and more bytes at once: the whole key
// is taken, so that none of it is left for the next program to read.
void LineInput::SwallowEscapeSequence() {
  KeyDecoder decoder(/*alt_prefix=*/true);
  std::vector<KeyEvent> keys;
  decoder.Feed(27, keys);
  while (decoder.Pending()) {
    int b = source_.Read(Keyboard::kEscTimeoutMs);
    if (b < 0) {
      if (b == ByteSource::kEnd) ended_ = true;
      return;
    }
    decoder.Feed(static_cast<std::uint8_t>(b), keys);
  }
}

void LineInput::DiscardTypeAhead() {
  if (!terminal_ || terminal_ == &g_inert) return;
  if (before_wait_) before_wait_();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  terminal_->DiscardInput();
}

void EndAsInterrupted() {
  ::signal(SIGINT, SIG_DFL);
  ::raise(SIGINT);
  ::_exit(128 + SIGINT);
}

}  // namespace kestryn
