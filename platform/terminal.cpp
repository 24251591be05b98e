#include "platform/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/write_all.h"

namespace kestryn {
namespace {

// Every signal whose default action ends the process, where this system
// has it. The real-time signals are added when the handlers go in.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#if defined(SIGPOLL)
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

constexpr int kMaxSignal = 65;

// State the signal handlers read: plain data, set before the handlers go in.
struct TerminalState {
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
  termios original{};
  termios program{};
  volatile sig_atomic_t saved = 0;     // original holds the user's mode
  volatile sig_atomic_t modified = 0;  // the terminal is in a mode of ours now
  char restore_seq[64] = {};
  volatile sig_atomic_t restore_len = 0;
  volatile sig_atomic_t sigint_code = 6;
  volatile sig_atomic_t stop = 0;
  volatile sig_atomic_t cont = 0;
  volatile sig_atomic_t winch = 0;
  int wake[2] = {-1, -1};
  bool installed = false;
  struct sigaction old[kMaxSignal] {};
  bool replaced[kMaxSignal]{};
};
TerminalState g_state;

// Async-signal-safe: write and tcsetattr only.
void RestoreTerminal() {
  if (g_state.restore_len > 0)
    WriteAll(g_state.out_fd, std::string_view(g_state.restore_seq, static_cast<std::size_t>(g_state.restore_len)));
  if (g_state.saved && g_state.modified) {
    ::tcsetattr(g_state.in_fd, TCSADRAIN, &g_state.original);
    g_state.modified = 0;
  }
}

void ApplyProgramMode() {
  if (!g_state.saved) return;
  g_state.modified = 1;
  ::tcsetattr(g_state.in_fd, TCSADRAIN, &g_state.program);
}

void Wake() {
  if (g_state.wake[1] < 0) return;
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(g_state.wake[1], &b, 1);  // a full pipe is awake already
}

void OnEnding(int sig) {
  RestoreTerminal();
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);  // ends the process here; a fault ends it on return
}

void OnInterrupt(int sig) {
  if (g_state.sigint_code < 0) {
    OnEnding(sig);
    return;
  }
  RestoreTerminal();
  ::_exit(g_state.sigint_code);
}

void OnNoted(int sig) {
  const int saved_errno = errno;
  if (sig == SIGTSTP) g_state.stop = 1;
  if (sig == SIGCONT) g_state.cont = 1;
  if (sig == SIGWINCH) g_state.winch = 1;
  Wake();
  errno = saved_errno;
}

void Install(int sig, void (*handler)(int)) {
  if (sig <= 0 || sig >= kMaxSignal) return;
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0) return;
  // A signal that is ignored stays ignored. One the program handles itself
  // (SIGXFSZ, which turns a size limit into a failed write) stays with the
  // program, except a crash: the terminal comes back first whoever would
  // report it (a sanitizer's handler, say).
  const bool crash = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT;
  const bool ignored = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
  const bool handled = (old.sa_flags & SA_SIGINFO) || (old.sa_handler != SIG_DFL && !ignored);
  if (ignored || (handled && !crash)) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  if (handler == OnNoted) sa.sa_flags = SA_RESTART;
  if (::sigaction(sig, &sa, nullptr) != 0) return;
  g_state.old[sig] = old;
  g_state.replaced[sig] = true;
}

void InstallHandlers() {
  if (g_state.installed) return;
  g_state.installed = true;
  Install(SIGINT, OnInterrupt);
  for (int sig : kEndingSignals) Install(sig, OnEnding);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnEnding);
#endif
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) Install(sig, OnNoted);
}

void RemoveHandlers() {
  if (!g_state.installed) return;
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!g_state.replaced[sig]) continue;
    ::sigaction(sig, &g_state.old[sig], nullptr);
    g_state.replaced[sig] = false;
  }
  g_state.installed = false;
}

termios ModeSettings(TerminalControl::Mode mode) {
  using Mode = TerminalControl::Mode;
  termios t = g_state.original;
  if (mode == Mode::kUser) return t;
  t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (mode == Mode::kRaw) {
    t.c_lflag &= static_cast<tcflag_t>(~ISIG);
    t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the programs write CR LF themselves
    return t;
  }
  // Ctrl-Z is input in these modes (a key, or the end of a line's text),
  // not a suspend: only Ctrl-C keeps its signal.
  t.c_lflag |= ISIG;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  t.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  t.c_iflag |= ICRNL;
  if (mode == Mode::kKeysEcho) t.c_lflag |= ECHO;
  if (mode == Mode::kLine) {
    t.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    t.c_oflag |= OPOST | ONLCR;  // the echoed Enter goes out as CR LF
  }
  return t;
}

}  // namespace

PosixTerminal::PosixTerminal(int in_fd, int out_fd, int sigint_exit_code) {
  g_state.in_fd = in_fd;
  g_state.out_fd = out_fd;
  g_state.sigint_code = sigint_exit_code;
  g_state.restore_len = 0;
  g_state.stop = 0;
  g_state.cont = 0;
  g_state.winch = 0;
  if (g_state.wake[0] < 0 && ::pipe2(g_state.wake, O_NONBLOCK | O_CLOEXEC) != 0) g_state.wake[0] = g_state.wake[1] = -1;
  if (::isatty(in_fd) == 1 && ::tcgetattr(in_fd, &g_state.original) == 0) {
    g_state.saved = 1;
    present_ = true;
  }
  InstallHandlers();
}

PosixTerminal::~PosixTerminal() {
  RestoreTerminal();
  g_state.restore_len = 0;
  g_state.saved = 0;
  RemoveHandlers();
}

void PosixTerminal::SetMode(Mode mode) {
  mode_ = mode;
  if (mode == Mode::kUser) {
    RestoreTerminal();
    return;
  }
  if (!present_) return;
  g_state.program = ModeSettings(mode);
  ApplyProgramMode();
}

void PosixTerminal::DiscardInput() {
  if (present_) ::tcflush(g_state.in_fd, TCIFLUSH);
}

std::optional<TerminalSize> PosixTerminal::Size() const {
  winsize ws{};
  if (::ioctl(g_state.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

bool PosixTerminal::output_is_terminal() const { return ::isatty(g_state.out_fd) == 1; }

void PosixTerminal::SetRestoreSequence(std::string_view bytes) {
  std::size_t n = std::min(bytes.size(), sizeof g_state.restore_seq - 1);
  g_state.restore_len = 0;
  std::memcpy(g_state.restore_seq, bytes.data(), n);
  g_state.restore_len = static_cast<sig_atomic_t>(n);
}

int PosixTerminal::wake_fd() const { return g_state.wake[0]; }

TerminalEvents PosixTerminal::TakeEvents() {
  char buf[64];
  if (g_state.wake[0] >= 0)
    while (::read(g_state.wake[0], buf, sizeof buf) > 0) {
    }
  TerminalEvents e;
  e.stop = g_state.stop != 0;
  e.continued = g_state.cont != 0;
  e.resized = g_state.winch != 0;
  g_state.stop = 0;
  g_state.cont = 0;
  g_state.winch = 0;
  return e;
}

void PosixTerminal::StopHere() {
  RestoreTerminal();
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &old);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // returns once the process is continued
  ::sigaction(SIGTSTP, &old, nullptr);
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
                           const std::function<void()>& after) {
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
  if (after) after();
}

}  // namespace kestryn
