#include "platform/line_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace kestryn {
namespace {

// Sets a terminal mode on standard input for one read and puts the previous
// one back afterwards.
class ScopedMode {
 public:
  enum class Kind { kLine, kKey, kKeyEcho };
  ScopedMode(bool terminal, Kind kind) {
    if (!terminal || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios t = saved_;
    t.c_lflag |= ISIG;
    // Ctrl-Z is input here (a key, or the end of a line's text), not a
    // suspend: only Ctrl-C keeps its signal.
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    t.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    if (kind == Kind::kLine) {
      t.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
      t.c_iflag |= ICRNL;
      t.c_iflag &= static_cast<tcflag_t>(~(INLCR | IGNCR));
      t.c_oflag |= OPOST | ONLCR;  // the echoed Enter goes out as CR LF
    } else {
      t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      if (kind == Kind::kKeyEcho) t.c_lflag |= ECHO;
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
    }
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &t) == 0) active_ = true;
  }
  ~ScopedMode() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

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
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void EndAsInterrupted() {
  ::signal(SIGINT, SIG_DFL);
  ::raise(SIGINT);
  ::_exit(128 + SIGINT);
}

}  // namespace kestryn
