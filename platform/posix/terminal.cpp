#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/posix/signals.h"
#include "platform/posix/write_all.h"

namespace kestryn {
namespace {

// State the ending cleanup reads: plain data, set before the handlers go in.
struct TerminalState {
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
  termios original{};
  termios program{};
  termios child{};                       // a child's mode while its job is stopped
  volatile sig_atomic_t saved = 0;       // original holds the user's mode
  volatile sig_atomic_t modified = 0;    // the terminal may be in a mode not the user's
  volatile sig_atomic_t child_kept = 0;  // child holds a child's mode
  char restore_seq[64] = {};
  volatile sig_atomic_t restore_len = 0;
  // Where the cursor goes when a signal ends the program: two buffers, so
  // that a handler never reads one half written.
  char placement[2][32] = {};
  volatile sig_atomic_t placement_len[2] = {0, 0};
  volatile sig_atomic_t placement_now = 0;
};
TerminalState g_state;

void SetAttr(const termios& t) { ::tcsetattr(g_state.in_fd, TCSADRAIN, &t); }

// The terminal back as the user had it: the restore sequence, the user's
// mode. Async-signal-safe: write and tcsetattr only.
void RestoreTerminal() {
  if (g_state.restore_len > 0)
    WriteAll(g_state.out_fd, std::string_view(g_state.restore_seq, static_cast<std::size_t>(g_state.restore_len)));
  if (g_state.saved && g_state.modified) {
    SetAttr(g_state.original);
    g_state.modified = 0;
  }
}

// The terminal's part of the ending cleanup: the cursor below what was
// drawn, then as the user had it.
void EndingRestore() {
  const int now = g_state.placement_now;
  if (g_state.placement_len[now] > 0)
    WriteAll(g_state.out_fd,
             std::string_view(g_state.placement[now], static_cast<std::size_t>(g_state.placement_len[now])));
  RestoreTerminal();
}

}  // namespace

termios ModeFor(const termios& user, TerminalControl::Mode mode) {
  using Mode = TerminalControl::Mode;
  termios t = user;
  if (mode == Mode::kUser) return t;
  t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // The user's suspend key (Ctrl-Z) stops the program in every mode, as it
  // stops any program at this terminal.
  t.c_lflag |= ISIG;
  if (mode == Mode::kRaw) {
    // Ctrl-C and Ctrl-\ are keys the programs read themselves.
    t.c_cc[VINTR] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the programs write CR LF themselves
    return t;
  }
  t.c_iflag |= ICRNL;
  if (mode == Mode::kKeysEcho) t.c_lflag |= ECHO;
  return t;
}

PosixTerminal::PosixTerminal(int in_fd, int out_fd, int sigint_exit_code) {
  g_state.in_fd = in_fd;
  g_state.out_fd = out_fd;
  g_state.restore_len = 0;
  if (::isatty(in_fd) == 1 && ::tcgetattr(in_fd, &g_state.original) == 0) {
    g_state.saved = 1;
    present_ = true;
  }
  // The state the cleanup reads is in place before the handlers that run it.
  signals::SetInterruptExitCode(sigint_exit_code);
  signals::SetTerminalRestore(EndingRestore);
  signals::HoldEndingHandlers();
  signals::HoldNotedHandlers();
}

PosixTerminal::~PosixTerminal() {
  RestoreTerminal();
  g_state.restore_len = 0;
  g_state.placement_len[0] = 0;
  g_state.placement_len[1] = 0;
  g_state.saved = 0;
  signals::ReleaseNotedHandlers();
  signals::ReleaseEndingHandlers();
  signals::SetTerminalRestore(nullptr);
  signals::SetInterruptExitCode(-1);
}

void PosixTerminal::SetMode(Mode mode) {
  mode_ = mode;
  if (mode == Mode::kUser) {
    // Set even when we did not change it: a child may have.
    if (g_state.saved) g_state.modified = 1;
    RestoreTerminal();
    return;
  }
  if (!present_) return;
  g_state.program = ModeFor(g_state.original, mode);
  g_state.modified = 1;
  SetAttr(g_state.program);
}

void PosixTerminal::KeepChildMode() {
  if (present_) g_state.child_kept = ::tcgetattr(g_state.in_fd, &g_state.child) == 0;
}

void PosixTerminal::SetChildMode() {
  if (!present_ || !g_state.child_kept) return;
  g_state.child_kept = 0;
  g_state.modified = 1;
  SetAttr(g_state.child);
}

void PosixTerminal::DiscardTypeAhead() {
  if (!present_) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  DiscardInput();
}

void PosixTerminal::DiscardInput() {
  if (present_) ::tcflush(g_state.in_fd, TCIFLUSH);
}

std::optional<TerminalSize> WindowSizeOf(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

TerminalControl::EditingKeys PosixTerminal::editing_keys() const {
  EditingKeys keys;
  if (!present_) return keys;
  const auto key = [](cc_t c) { return c == _POSIX_VDISABLE ? -1 : static_cast<int>(c); };
  keys.erase = key(g_state.original.c_cc[VERASE]);
  keys.kill = key(g_state.original.c_cc[VKILL]);
  keys.word_erase = key(g_state.original.c_cc[VWERASE]);
  keys.end = key(g_state.original.c_cc[VEOF]);
  return keys;
}

std::optional<TerminalSize> PosixTerminal::Size() const { return WindowSizeOf(g_state.out_fd); }

bool PosixTerminal::output_is_terminal() const { return ::isatty(g_state.out_fd) == 1; }

void PosixTerminal::SetRestoreSequence(std::string_view bytes) {
  std::size_t n = std::min(bytes.size(), sizeof g_state.restore_seq - 1);
  g_state.restore_len = 0;
  std::memcpy(g_state.restore_seq, bytes.data(), n);
  g_state.restore_len = static_cast<sig_atomic_t>(n);
}

void PosixTerminal::SetEndingPlacement(std::string_view bytes) {
  const int next = 1 - g_state.placement_now;
  const std::size_t n = std::min(bytes.size(), sizeof g_state.placement[next]);
  std::memcpy(g_state.placement[next], bytes.data(), n);
  g_state.placement_len[next] = static_cast<sig_atomic_t>(n);
  g_state.placement_now = next;
}

int PosixTerminal::wake_fd() const { return signals::WakeFd(); }

TerminalEvents PosixTerminal::TakeEvents() {
  const signals::Noted n = signals::TakeNoted();
  TerminalEvents e;
  e.stop = n.stop;
  e.continued = n.continued;
  e.resized = n.resized;
  return e;
}

void PosixTerminal::StopHere() {
  RestoreTerminal();
  signals::StopProcess();
  SetMode(mode_);
}

// --- TerminalGuard

TerminalGuard::TerminalGuard(TerminalControl& terminal, Mode mode) : terminal_(terminal), mode_(mode) {
  terminal_.SetMode(mode_);
}

TerminalGuard::~TerminalGuard() { terminal_.SetMode(Mode::kUser); }

void TerminalGuard::Release() { terminal_.SetMode(Mode::kUser); }

void TerminalGuard::Reclaim() { terminal_.SetMode(mode_); }

void ServiceTerminalEvents(PosixTerminal& terminal, const std::function<void()>& before_stop,
                           const std::function<void(bool continued)>& after) {
  TerminalEvents e = terminal.TakeEvents();
  if (!e.any()) return;
  bool stopped = false;
  while (e.stop) {
    if (before_stop) before_stop();
    terminal.StopHere();
    stopped = true;
    // The SIGCONT of this continue, and a resize meanwhile, are this same
    // repaint.
    e = terminal.TakeEvents();
  }
  if (!stopped && e.continued) terminal.SetMode(terminal.mode());  // the shell may have changed it meanwhile
  if (after) after(stopped || e.continued);
}

}  // namespace kestryn
