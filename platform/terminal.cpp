#include "platform/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestryn {
namespace {

// State the signal handlers read: plain data, set before handlers go in.
struct TerminalState {
  termios original;
  volatile sig_atomic_t saved = 0;      // original holds the user's mode
  volatile sig_atomic_t modified = 0;   // the terminal is in our mode now
  char restore_seq[64];
  volatile sig_atomic_t restore_len = 0;
  volatile sig_atomic_t sigint_code = 6;
};
TerminalState g_state;

void WriteAll(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: tcsetattr and write only.
void RestoreTerminal() {
  if (g_state.restore_len > 0) WriteAll(g_state.restore_seq, static_cast<std::size_t>(g_state.restore_len));
  if (g_state.saved && g_state.modified) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_state.original);
    g_state.modified = 0;
  }
}

void OnFatal(int sig) {
  RestoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnInterrupt(int sig) {
  if (g_state.sigint_code < 0) {
    // The raised signal is blocked until this handler returns; it must not
    // go on to the exit below.
    OnFatal(sig);
    return;
  }
  RestoreTerminal();
  ::_exit(g_state.sigint_code);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnInterrupt;
  ::sigaction(SIGINT, &sa, nullptr);
  sa.sa_handler = OnFatal;
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::sigaction(sig, &sa, nullptr);
}

void Apply(TerminalGuard::Mode mode) {
  termios t = g_state.original;
  t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN));
  if (mode == TerminalGuard::Mode::kRaw) {
    t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ISIG));
    t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the programs write CR LF themselves
  } else {
    t.c_iflag |= ICRNL;
    t.c_lflag |= ECHO | ISIG;
  }
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_state.modified = 1;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

}  // namespace

bool TerminalGuard::StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<TerminalGuard::Size> TerminalGuard::WindowSize() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
  return Size{ws.ws_row, ws.ws_col};
}

void TerminalGuard::SetRestoreSequence(std::string_view bytes) {
  std::size_t n = std::min(bytes.size(), sizeof g_state.restore_seq - 1);
  g_state.restore_len = 0;
  std::memcpy(g_state.restore_seq, bytes.data(), n);
  g_state.restore_len = static_cast<sig_atomic_t>(n);
}

TerminalGuard::TerminalGuard(Mode mode, int sigint_exit_code) : mode_(mode) {
  g_state.sigint_code = sigint_exit_code;
  InstallHandlers();
  if (!StdinIsTerminal()) return;
  if (::tcgetattr(STDIN_FILENO, &g_state.original) != 0) return;
  g_state.saved = 1;
  active_ = true;
  Apply(mode_);
}

TerminalGuard::~TerminalGuard() {
  RestoreTerminal();
  g_state.restore_len = 0;
}

void TerminalGuard::Release() { RestoreTerminal(); }

void TerminalGuard::Reclaim() {
  if (active_) Apply(mode_);
}

void TerminalGuard::SetMode(Mode mode) {
  mode_ = mode;
  if (active_) Apply(mode_);
}

}  // namespace kestryn
