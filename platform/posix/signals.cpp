#include "platform/posix/signals.h"

#include <fcntl.h>
#include <signal.h>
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
  // While a child program runs: its job's ending, and what follows the
  // terminal's restore (the foreground to the user's shell).
  void (*end_child_job)(int) = nullptr;
  void (*after_restore)() = nullptr;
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

// The ending cleanup: async-signal-safe (the child's job ended: kill,
// waitpid, poll, tcsetpgrp; the terminal's restore writes and sets the
// mode; unlinkat).
void Cleanup(int sig) {
  if (void (*end_job)(int) = g_state.end_child_job) end_job(sig);
  if (void (*restore)() = g_state.terminal_restore) restore();
  for (PendingFile& f : g_state.pending) {
    if (!f.used) continue;
    ::unlinkat(f.dir_fd, f.name, 0);
    f.used = 0;
  }
  if (void (*after)() = g_state.after_restore) after();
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
  if (sig == SIGCONT) g_state.cont = 1;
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

void SetChildEnding(void (*end_job)(int sig), void (*after_restore)()) {
  g_state.end_child_job = nullptr;
  g_state.after_restore = after_restore;
  g_state.end_child_job = end_job;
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

void StopProcessBy(int sig) { StopBy(sig); }

}  // namespace kestryn::signals
