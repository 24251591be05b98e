#include "platform/posix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestryn::signals {
namespace {

// Every signal whose default action ends the process, where this system
// has it, but SIGINT and SIGXFSZ, which have their own handling. The
// real-time signals are added when the handlers go in.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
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

constexpr int kNotedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

constexpr int kMaxSignal = 65;
constexpr int kPendingSlots = 8;
constexpr std::size_t kPendingName = 4096;

bool IsCrash(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT; }

struct PendingFile {
  volatile sig_atomic_t used = 0;
  int dir_fd = -1;
  char name[kPendingName] = {};
};

// What the handlers read: plain data, set before they can run.
struct State {
  void (*terminal_restore)() = nullptr;
  // A child program while it runs, and the terminal its own process group
  // was given (-1: it is in ours).
  volatile sig_atomic_t child_pid = 0;
  volatile sig_atomic_t child_terminal = -1;
  volatile sig_atomic_t child_continued = 0;
  volatile sig_atomic_t stop_ignored = 0;  // SIGTSTP was ignored here before the child
  termios user_mode{};                     // the terminal's mode when the child started
  volatile sig_atomic_t user_mode_saved = 0;
  termios child_mode{};  // the child's, when the whole job stopped
  volatile sig_atomic_t child_mode_saved = 0;
  // The group of the child's job that the terminal goes back to: the
  // child's, or the one holding it when the whole job stopped (a job of the
  // child's shell).
  volatile sig_atomic_t job_group = 0;
  volatile sig_atomic_t job_background = 0;  // the job was continued without the terminal
  volatile sig_atomic_t ended = 0;           // a stop of the job found the child ended:
  volatile sig_atomic_t ended_status = 0;    // its status
  // Groups that are never the child's: the session leader's (the user's
  // shell, as a rule) and our parent's.
  volatile sig_atomic_t session_group = 0;
  volatile sig_atomic_t parent_group = 0;
  volatile sig_atomic_t interrupt_code = -1;
  PendingFile pending[kPendingSlots];
  int ending_holds = 0;
  int noted_holds = 0;
  volatile sig_atomic_t stop = 0;
  volatile sig_atomic_t cont = 0;
  volatile sig_atomic_t winch = 0;
  int wake[2] = {-1, -1};
  struct sigaction old[kMaxSignal] {};
  bool replaced[kMaxSignal]{};
};
State g_state;

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Stops the process by sig's default action; returns once it is continued.
void StopBy(int sig) {
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, &old);
  Unblock(sig);
  ::raise(sig);
  ::sigaction(sig, &old, nullptr);
}

// The signal that reaches the child: its own group, or the child alone.
pid_t ChildTarget() { return g_state.child_terminal >= 0 ? -g_state.child_pid : g_state.child_pid; }

// The terminal's foreground group, while the child has one of its own.
pid_t Foreground() { return g_state.child_terminal >= 0 ? ::tcgetpgrp(g_state.child_terminal) : -1; }

// The group of the child's job that holds the terminal: the child's, or one
// the child gave it to (a shell's job); 0 when this process group holds it,
// or the user's shell does (the job was continued in the background).
pid_t ChildJobForeground() {
  if (g_state.child_pid <= 0 || g_state.job_background) return 0;
  const pid_t foreground = Foreground();
  if (foreground <= 0 || foreground == ::getpgrp()) return 0;
  if (foreground == g_state.session_group || foreground == g_state.parent_group) return 0;
  return foreground;
}

void SetUserMode() {
  if (g_state.user_mode_saved) ::tcsetattr(g_state.child_terminal, TCSADRAIN, &g_state.user_mode);
}

// Sends sig to the child, and to the group of its job that the terminal
// goes back to, if another.
void SignalChildJob(int sig) {
  ::kill(ChildTarget(), sig);
  const pid_t group = g_state.job_group;
  if (group > 0 && group != g_state.child_pid) ::kill(-group, sig);
}

// Waits (a moment at most) until the child has stopped. A child found ended
// instead is reaped here; its status waits for the wait of the program.
void AwaitChildStop(pid_t pid) {
  constexpr int kPolls = 2000, kPollMs = 1;
  for (int i = 0; i < kPolls; ++i) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (r == pid && !WIFSTOPPED(status)) {
      g_state.ended_status = status;
      g_state.ended = 1;
    }
    if (r != 0 && !(r < 0 && errno == EINTR)) return;
    ::poll(nullptr, 0, kPollMs);
  }
}

// Stops the child (unless it has stopped already) and then the job of its
// shell: a shell that saw its job stop before it stopped itself would take
// the terminal from that job.
void StopChildJob(bool stopped) {
  const pid_t pid = g_state.child_pid;
  if (!stopped) ::kill(ChildTarget(), SIGSTOP);
  const pid_t group = g_state.job_group;
  if (group <= 0 || group == pid) return;
  if (!stopped) AwaitChildStop(pid);
  ::kill(-group, SIGSTOP);
}

// The job of the child's shell goes on first, then the child: its shell
// then finds that job running, as it left it.
void ContinueChildJob() {
  const pid_t group = g_state.job_group;
  if (group > 0 && group != g_state.child_pid) ::kill(-group, SIGCONT);
  ::kill(ChildTarget(), SIGCONT);
}

// The job goes on: with the terminal, when this process group holds it (fg),
// given back to the group of the child's job that had it, in the mode it had;
// without it when the user's shell holds it (bg).
void ContinueTheChild() {
  const pid_t pid = g_state.child_pid;
  if (pid <= 0) return;
  if (g_state.child_terminal >= 0) {
    const pid_t foreground = Foreground();
    if (foreground == ::getpgrp()) {
      if (g_state.child_mode_saved) ::tcsetattr(g_state.child_terminal, TCSADRAIN, &g_state.child_mode);
      g_state.child_mode_saved = 0;
      GiveTerminal(g_state.child_terminal, g_state.job_group > 0 ? g_state.job_group : pid);
      g_state.job_background = 0;
    } else if (foreground != pid && foreground != g_state.job_group) {
      g_state.job_background = 1;
    }
  }
  ContinueChildJob();
}

// child_stopped: the wait has seen the child stopped.
void StopTheJob(int sig, bool child_stopped) {
  const pid_t pid = g_state.child_pid;
  if (pid > 0) {
    const pid_t held = ChildJobForeground();
    if (held > 0) g_state.job_group = held;
    StopChildJob(child_stopped);
    if (held > 0) {
      g_state.child_mode_saved = ::tcgetattr(g_state.child_terminal, &g_state.child_mode) == 0;
      GiveTerminal(g_state.child_terminal, ::getpgrp());
      SetUserMode();
    }
  }
  if (!g_state.stop_ignored) StopBy(sig);
  g_state.child_continued = 0;  // this continue is the one the wait would act on
  ContinueTheChild();
}

// Waits a moment for the child to end, so that it is gone before the user's
// shell reads the terminal again; one that outlives its signals is left.
void AwaitChild(pid_t pid) {
  constexpr int kPolls = 100, kPollMs = 10;
  for (int i = 0; i < kPolls; ++i) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    ::poll(nullptr, 0, kPollMs);
  }
}

// A child program gets the ending signal too (and so does the group of its
// job that holds the terminal), then a hang-up (a shell ignores SIGTERM but
// not SIGHUP) and a continue (a stopped child would not see either); once it
// has ended, the terminal comes back to this process group in the mode it
// had when the child started, so that the user's shell finds it as it was.
// A terminal that the user's shell holds (the job ran on in the background)
// is left alone.
void EndChild(int sig) {
  const pid_t pid = g_state.child_pid;
  if (pid <= 0) return;
  const pid_t foreground = ChildJobForeground();
  if (foreground > 0) g_state.job_group = foreground;
  SignalChildJob(sig);
  if (sig != SIGHUP) SignalChildJob(SIGHUP);
  SignalChildJob(SIGCONT);
  g_state.child_pid = 0;
  AwaitChild(pid);
  if (foreground > 0) GiveTerminal(g_state.child_terminal, ::getpgrp());
  if (g_state.child_terminal >= 0 && Foreground() == ::getpgrp()) SetUserMode();
}

// The ending cleanup: async-signal-safe (kill, waitpid, poll, tcsetpgrp,
// tcsetattr; the terminal's restore writes and sets the mode; unlinkat).
void Cleanup(int sig) {
  EndChild(sig);
  if (void (*restore)() = g_state.terminal_restore) restore();
  for (PendingFile& f : g_state.pending) {
    if (!f.used) continue;
    ::unlinkat(f.dir_fd, f.name, 0);
    f.used = 0;
  }
}

// Ends the process by sig's default action.
void EndBy(int sig) {
  ::signal(sig, SIG_DFL);
  Unblock(sig);
  ::raise(sig);
}

void OnEnding(int sig, siginfo_t* info, void*) {
  Cleanup(sig);
  if (IsCrash(sig) && sig < kMaxSignal && g_state.replaced[sig]) {
    // The handler that was there before takes it from here: a fault
    // returns to the instruction and comes again, a sent signal is sent
    // again.
    ::sigaction(sig, &g_state.old[sig], nullptr);
    g_state.replaced[sig] = false;
    if (info == nullptr || info->si_code <= 0) {
      Unblock(sig);
      ::raise(sig);
    }
    return;
  }
  EndBy(sig);
}

void OnInterrupt(int sig, siginfo_t* info, void* context) {
  if (g_state.interrupt_code < 0) {
    OnEnding(sig, info, context);
    return;
  }
  Cleanup(sig);
  ::_exit(g_state.interrupt_code);
}

void OnNoted(int sig) {
  const int saved_errno = errno;
  if (sig == SIGTSTP) g_state.stop = 1;
  if (sig == SIGCONT) {
    g_state.cont = 1;
    g_state.child_continued = 1;
  }
  if (sig == SIGWINCH) g_state.winch = 1;
  if (g_state.wake[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_state.wake[1], &b, 1);  // a full pipe is awake already
  }
  errno = saved_errno;
}

// A signal found ignored stays ignored; one with a handler of somebody
// else's keeps it, except a crash: the cleanup comes first whoever reports
// it (a sanitizer's handler, say).
void Install(int sig, void (*action)(int, siginfo_t*, void*), void (*handler)(int)) {
  if (sig <= 0 || sig >= kMaxSignal || g_state.replaced[sig]) return;
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0) return;
  const bool ignored = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
  const bool handled = (old.sa_flags & SA_SIGINFO) || (old.sa_handler != SIG_DFL && !ignored);
  if (ignored || (handled && !IsCrash(sig))) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  if (action) {
    sa.sa_sigaction = action;
    sa.sa_flags = SA_SIGINFO;
  } else {
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
  }
  if (::sigaction(sig, &sa, nullptr) != 0) return;
  g_state.old[sig] = old;
  g_state.replaced[sig] = true;
}

void Restore(int sig) {
  if (sig <= 0 || sig >= kMaxSignal || !g_state.replaced[sig]) return;
  ::sigaction(sig, &g_state.old[sig], nullptr);
  g_state.replaced[sig] = false;
}

extern "C" void OnFileSizeLimit(int) {}

}  // namespace

void CatchFileSizeLimit() {
  struct sigaction sa {};
  sa.sa_handler = OnFileSizeLimit;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

void HoldEndingHandlers() {
  if (g_state.ending_holds++ > 0) return;
  Install(SIGINT, OnInterrupt, nullptr);
  for (int sig : kEndingSignals) Install(sig, OnEnding, nullptr);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnEnding, nullptr);
#endif
}

void ReleaseEndingHandlers() {
  if (g_state.ending_holds == 0 || --g_state.ending_holds > 0) return;
  Restore(SIGINT);
  for (int sig : kEndingSignals) Restore(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Restore(sig);
#endif
}

void SetTerminalRestore(void (*restore)()) { g_state.terminal_restore = restore; }

void SetInterruptExitCode(int code) { g_state.interrupt_code = code; }

int AddPendingFile(int dir_fd, std::string_view name) {
  if (name.size() >= kPendingName) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    PendingFile& f = g_state.pending[i];
    if (f.used) continue;
    f.dir_fd = dir_fd;
    std::memcpy(f.name, name.data(), name.size());
    f.name[name.size()] = '\0';
    f.used = 1;
    HoldEndingHandlers();
    return i;
  }
  return -1;
}

void DropPendingFile(int slot) {
  if (slot < 0 || slot >= kPendingSlots || !g_state.pending[slot].used) return;
  g_state.pending[slot].used = 0;
  ReleaseEndingHandlers();
}

void EndByInterrupt() {
  EndBy(SIGINT);
  ::_exit(128 + SIGINT);
}

namespace {

struct sigaction ChildOld[3];  // SIGINT, SIGQUIT, SIGTSTP as they were
struct sigaction ContOld;
sigset_t MaskBeforeChild;
bool HoldingBack = false;

void OnChildStop(int sig) {
  const int saved_errno = errno;
  StopTheJob(sig, false);
  errno = saved_errno;
}

// The signals that end or stop the process, but those a fault raises: held
// back while a child starts.
sigset_t EndingAndStop() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals)
    if (!IsCrash(sig)) sigaddset(&set, sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  sigaddset(&set, SIGTSTP);
  return set;
}

void LetThrough() {
  if (!HoldingBack) return;
  HoldingBack = false;
  ::sigprocmask(SIG_SETMASK, &MaskBeforeChild, nullptr);
}

}  // namespace

void GiveTerminal(int fd, int group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(fd, group);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

ChildScope::ChildScope() {
  const sigset_t hold = EndingAndStop();
  ::sigprocmask(SIG_BLOCK, &hold, &MaskBeforeChild);
  HoldingBack = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &ChildOld[0]);
  ::sigaction(SIGQUIT, &ignore, &ChildOld[1]);
  ::sigaction(SIGTSTP, nullptr, &ChildOld[2]);
  g_state.stop_ignored = !(ChildOld[2].sa_flags & SA_SIGINFO) && ChildOld[2].sa_handler == SIG_IGN;
  if (!g_state.stop_ignored) {
    // Without SA_RESTART, as SIGCONT's below.
    struct sigaction stop {};
    stop.sa_handler = OnChildStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
  }
  // Noted without SA_RESTART: a wait for the child returns, so the child
  // can be continued with us.
  struct sigaction cont {};
  cont.sa_handler = OnNoted;
  sigemptyset(&cont.sa_mask);
  ::sigaction(SIGCONT, &cont, &ContOld);
  g_state.child_continued = 0;
}

ChildScope::~ChildScope() {
  ChildEnded();
  ::sigaction(SIGCONT, &ContOld, nullptr);
  ::sigaction(SIGTSTP, &ChildOld[2], nullptr);
  ::sigaction(SIGQUIT, &ChildOld[1], nullptr);
  ::sigaction(SIGINT, &ChildOld[0], nullptr);
}

void ChildScope::SetChild(int pid, int terminal_fd) {
  if (terminal_fd >= 0) {
    ::setpgid(pid, pid);  // also done by the child: whichever comes first
    g_state.user_mode_saved = ::tcgetattr(terminal_fd, &g_state.user_mode) == 0;
    g_state.session_group = ::getsid(0);
    g_state.parent_group = ::getpgid(::getppid());
    GiveTerminal(terminal_fd, pid);
  }
  g_state.child_mode_saved = 0;
  g_state.job_group = pid;
  g_state.job_background = 0;
  g_state.ended = 0;
  g_state.child_terminal = terminal_fd;
  g_state.child_pid = pid;
  LetThrough();
}

void ChildScope::ChildEnded() {
  if (ChildJobForeground() > 0) GiveTerminal(g_state.child_terminal, ::getpgrp());
  g_state.child_pid = 0;
  g_state.child_terminal = -1;
  g_state.child_mode_saved = 0;
  g_state.user_mode_saved = 0;
  g_state.job_group = 0;
  LetThrough();
}

void ChildScope::StopWithChild(int sig) { StopTheJob(sig, true); }

void ChildScope::ContinueChild() { ContinueTheChild(); }

bool ChildScope::JobHasTerminal() const { return ChildJobForeground() > 0 || Foreground() == ::getpgrp(); }

bool ChildScope::TakeEnd(int* status) {
  if (!g_state.ended) return false;
  *status = g_state.ended_status;
  g_state.ended = 0;
  return true;
}

bool ChildScope::TakeContinued() {
  const bool continued = g_state.child_continued != 0;
  g_state.child_continued = 0;
  return continued;
}

void HoldNotedHandlers() {
  if (g_state.noted_holds++ > 0) return;
  g_state.stop = 0;
  g_state.cont = 0;
  g_state.winch = 0;
  if (g_state.wake[0] < 0 && ::pipe2(g_state.wake, O_NONBLOCK | O_CLOEXEC) != 0) g_state.wake[0] = g_state.wake[1] = -1;
  for (int sig : kNotedSignals) Install(sig, nullptr, OnNoted);
}

void ReleaseNotedHandlers() {
  if (g_state.noted_holds == 0 || --g_state.noted_holds > 0) return;
  for (int sig : kNotedSignals) Restore(sig);
}

int WakeFd() { return g_state.wake[0]; }

Noted TakeNoted() {
  char buf[64];
  if (g_state.wake[0] >= 0)
    while (::read(g_state.wake[0], buf, sizeof buf) > 0) {
    }
  Noted n;
  n.stop = g_state.stop != 0;
  n.continued = g_state.cont != 0;
  n.resized = g_state.winch != 0;
  g_state.stop = 0;
  g_state.cont = 0;
  g_state.winch = 0;
  return n;
}

void StopProcess() { StopBy(SIGTSTP); }

}  // namespace kestryn::signals
