#include "platform/posix/job_control.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"

namespace kestryn {

struct JobControl::Saved {
  struct sigaction interrupt {
  }, quit{}, stop{}, cont{}, chld{};
  sigset_t mask_before{};
  volatile sig_atomic_t stop_noted = 0;
  volatile sig_atomic_t cont_noted = 0;
  int wake[2] = {-1, -1};
};

namespace {

// The job control that runs now, for the handlers.
JobControl* g_job = nullptr;
int g_wake = -1;  // its wake-up pipe's writing end
volatile sig_atomic_t* g_stop_noted = nullptr;
volatile sig_atomic_t* g_cont_noted = nullptr;

constexpr int kTermMs = 1000;  // after SIGTERM, before SIGHUP
constexpr int kHupMs = 1000;   // after SIGHUP, before SIGKILL
constexpr int kKillMs = 500;   // after SIGKILL, for the system to finish
constexpr int kWaitPollMs = 200;

void Wake() {
  if (g_wake < 0) return;
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(g_wake, &b, 1);  // a full pipe is awake already
}

extern "C" void OnJobSignal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGTSTP && g_stop_noted) *g_stop_noted = 1;
  if (sig == SIGCONT && g_cont_noted) *g_cont_noted = 1;
  Wake();
  errno = saved_errno;
}

void EndTheJob(int) {
  if (g_job) g_job->EndJob();
}
void HandTheTerminalOn() {
  if (g_job) g_job->GiveTerminalToUser();
}

void Install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, old);
}

bool Ignored(const struct sigaction& sa) { return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_IGN; }

// The signals that end or stop the process, but those a fault raises: held
// back while a child starts, so that none comes before the child is known.
sigset_t EndingAndStop() {
  sigset_t set;
  sigfillset(&set);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGKILL, SIGSTOP, SIGCHLD, SIGCONT,
                  SIGWINCH, SIGURG, SIGTTIN, SIGTTOU})
    sigdelset(&set, sig);
  return set;
}

// Stops the process by sig's default action; returns once it is continued.
void StopBy(int sig) { signals::StopProcessBy(sig); }

// --- Processes, from /proc, with what is safe in a signal handler only.

struct Proc {
  int pid, ppid, pgrp;
  char state;
  long long start;
};
constexpr int kMaxProcs = 8192;
Proc g_procs[kMaxProcs];
int g_proc_count = 0;
bool g_descendant[kMaxProcs];

long long Number(const char*& p, const char* end) {
  while (p < end && *p == ' ') ++p;
  bool minus = p < end && *p == '-';
  if (minus) ++p;
  long long v = 0;
  while (p < end && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
  return minus ? -v : v;
}

void SkipField(const char*& p, const char* end) {
  while (p < end && *p == ' ') ++p;
  while (p < end && *p != ' ') ++p;
}

bool ReadProc(int pid, Proc* out) {
  char path[32] = "/proc/";
  char digits[12];
  int n = 0;
  for (int v = pid; v > 0 && n < 11; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  std::memcpy(path + at, "/stat", 6);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  const ssize_t got = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (got <= 0) return false;
  const char* end = buf + got;
  const char* p = end;
  while (p > buf && *(p - 1) != ')') --p;  // after the name, which may hold anything
  if (p == buf) return false;
  while (p < end && *p == ' ') ++p;
  if (p >= end) return false;
  out->pid = pid;
  out->state = *p++;
  out->ppid = static_cast<int>(Number(p, end));
  out->pgrp = static_cast<int>(Number(p, end));
  for (int field = 6; field < 22; ++field) SkipField(p, end);  // session .. itrealvalue
  out->start = Number(p, end);
  return true;
}

// Every process on the system (as many as fit).
void ScanProcesses() {
  g_proc_count = 0;
  const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buf[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
    if (n <= 0) break;
    for (long off = 0; off < n;) {
      const auto* d = reinterpret_cast<const dirent64*>(buf + off);
      off += d->d_reclen;
      int pid = 0;
      const char* c = d->d_name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c != '\0' || pid <= 0 || g_proc_count >= kMaxProcs) continue;
      if (ReadProc(pid, &g_procs[g_proc_count])) ++g_proc_count;
    }
  }
  ::close(dir);
}

// Marks the child and everything below it, and the orphans of this run
// that came to us (started after the child, our children now), but the
// keeper. Gives how many are alive (not zombies).
int MarkDescendants(int self, int child, long long child_start, int keeper) {
  for (int i = 0; i < g_proc_count; ++i) {
    const Proc& p = g_procs[i];
    g_descendant[i] = (p.pid == child && p.start == child_start) ||
                      (p.ppid == self && p.pid != child && p.pid != keeper && p.start >= child_start);
  }
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < g_proc_count; ++i) {
      if (g_descendant[i]) continue;
      for (int j = 0; j < g_proc_count; ++j)
        if (g_descendant[j] && g_procs[j].pid == g_procs[i].ppid) {
          g_descendant[i] = more = true;
          break;
        }
    }
  }
  int alive = 0;
  for (int i = 0; i < g_proc_count; ++i)
    if (g_descendant[i] && g_procs[i].state != 'Z' && g_procs[i].state != 'X') ++alive;
  return alive;
}

// Reaps the children of ours that have ended, the child's among them.
void ReapEnded() {
  for (;;) {
    const pid_t r = ::waitpid(-1, nullptr, WNOHANG);
    if (r <= 0 && !(r < 0 && errno == EINTR)) return;
  }
}

// Reaps the ended children of ours but the child, whose status Wait wants.
void ReapOrphans(int child) {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return;
    if (info.si_pid == child) return;
    ::waitpid(info.si_pid, nullptr, WNOHANG);
  }
}

// Milliseconds of the monotonic clock (async-signal-safe).
long long NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Whether the process ignores SIGTTIN, from /proc/PID/status.
bool IgnoresTerminalInput(int pid) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%d/status", pid);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  const char* at = std::strstr(buf, "SigIgn:");
  if (!at) return false;
  const unsigned long long mask = std::strtoull(at + 7, nullptr, 16);
  return (mask >> (SIGTTIN - 1)) & 1;
}

// Whether a process of the group is alive (a zombie is not).
bool GroupAlive(int group) {
  for (int i = 0; i < g_proc_count; ++i)
    if (g_procs[i].pgrp == group && g_procs[i].state != 'Z' && g_procs[i].state != 'X') return true;
  return false;
}

long long StartOf(int pid) {
  Proc p{};
  return ReadProc(pid, &p) ? p.start : 0;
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

JobControl::JobControl(TerminalControl* terminal) : terminal_(terminal), saved_(std::make_unique<Saved>()) {
  self_ = static_cast<int>(::getpid());
  our_group_ = static_cast<int>(::getpgrp());
  own_group_ = ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == our_group_;
  if (own_group_) tty_ = STDIN_FILENO;
  // The user's shell: our parent's group when that is another of this
  // session (a job-control shell's), else ours.
  const pid_t parent_group = ::getpgid(::getppid());
  user_group_ = parent_group > 0 && parent_group != our_group_ && ::getsid(::getppid()) == ::getsid(0)
                    ? static_cast<int>(parent_group)
                    : our_group_;

  const sigset_t hold = EndingAndStop();
  ::sigprocmask(SIG_BLOCK, &hold, &saved_->mask_before);
  holding_ = true;
  if (::pipe2(saved_->wake, O_NONBLOCK | O_CLOEXEC) != 0) saved_->wake[0] = saved_->wake[1] = -1;
  // The keyboard's signals are the child's: with a group of its own only it
  // gets them, and one sent to us is an ending as at any time; in our group
  // we ignore them meanwhile.
  if (own_group_) {
    ::sigaction(SIGINT, nullptr, &saved_->interrupt);
    ::sigaction(SIGQUIT, nullptr, &saved_->quit);
  } else {
    Install(SIGINT, SIG_IGN, &saved_->interrupt);
    Install(SIGQUIT, SIG_IGN, &saved_->quit);
  }
  ::sigaction(SIGTSTP, nullptr, &saved_->stop);
  stop_ignored_ = Ignored(saved_->stop);
  ::sigaction(SIGCHLD, nullptr, &saved_->chld);
  chld_caught_ = !Ignored(saved_->chld);
  g_job = this;
  g_wake = saved_->wake[1];
  g_stop_noted = &saved_->stop_noted;
  g_cont_noted = &saved_->cont_noted;
  // Without SA_RESTART: each interrupts a wait.
  if (!stop_ignored_) Install(SIGTSTP, OnJobSignal, nullptr);
  Install(SIGCONT, OnJobSignal, &saved_->cont);
  if (chld_caught_) Install(SIGCHLD, OnJobSignal, nullptr);
  subreaper_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  signals::SetChildEnding(EndTheJob, HandTheTerminalOn);
}

JobControl::~JobControl() {
  Finished();
  signals::SetChildEnding(nullptr, nullptr);
  if (subreaper_) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ReapOrphans(0);
  if (chld_caught_) ::sigaction(SIGCHLD, &saved_->chld, nullptr);
  ::sigaction(SIGCONT, &saved_->cont, nullptr);
  ::sigaction(SIGTSTP, &saved_->stop, nullptr);
  ::sigaction(SIGQUIT, &saved_->quit, nullptr);
  ::sigaction(SIGINT, &saved_->interrupt, nullptr);
  g_job = nullptr;
  g_wake = -1;
  g_stop_noted = g_cont_noted = nullptr;
  for (int fd : saved_->wake)
    if (fd >= 0) ::close(fd);
  if (holding_) ::sigprocmask(SIG_SETMASK, &saved_->mask_before, nullptr);
}

bool JobControl::PrepareChild() const {
  if (own_group_) {
    ::setpgid(0, 0);
    GiveTerminal(tty_, ::getpgrp());
  }
  ::prctl(PR_SET_PDEATHSIG, SIGHUP);
  // Dead before the request went in: nobody would ask.
  if (::getppid() != self_) return false;
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) ::signal(sig, SIG_DFL);
  if (chld_caught_) ::signal(SIGCHLD, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);  // what we hold back is ours, not the child's
  return true;
}

void JobControl::Started(int pid) {
  child_ = pid;
  job_group_ = own_group_ ? pid : 0;
  job_stopped_ = false;
  child_start_ = StartOf(pid);
  if (own_group_) {
    ::setpgid(pid, pid);  // also done by the child: whichever comes first
    GiveTerminal(tty_, pid);
  }
  StartKeeper();
  if (holding_) {
    holding_ = false;
    ::sigprocmask(SIG_SETMASK, &saved_->mask_before, nullptr);
  }
}

// The group of the child's job that has the terminal's foreground: the
// child's, or one it gave the foreground to; 0 when this process group or
// the user's shell has it.
int JobControl::JobForeground() const {
  if (!own_group_ || child_ <= 0) return 0;
  const int foreground = static_cast<int>(::tcgetpgrp(tty_));
  if (foreground <= 0 || foreground == our_group_ || foreground == user_group_) return 0;
  if (foreground == static_cast<int>(::getsid(0))) return 0;
  return foreground;
}

// The child's job gets sig: the job of the child's shell and the child,
// in the order asked.
void JobControl::SignalJob(int sig, bool child_first) {
  const bool other = job_group_ > 0 && job_group_ != child_;
  if (child_first) ::kill(ChildTarget(), sig);
  if (other) ::kill(-job_group_, sig);
  if (!child_first) ::kill(ChildTarget(), sig);
}

void JobControl::TakeBackTerminal() {
  if (own_group_ && static_cast<int>(::tcgetpgrp(tty_)) != our_group_) GiveTerminal(tty_, our_group_);
}

// The child, then the job of its shell, stop (a shell that saw its job stop
// before it stopped itself would take the terminal from that job); the
// terminal back in the user's mode; then this process, as sig does. Once
// it is continued, so is the job.
void JobControl::StopJob(int sig, bool child_stopped) {
  const int held = JobForeground();
  if (held > 0) job_group_ = held;
  if (!child_stopped) ::kill(ChildTarget(), SIGSTOP);
  if (job_group_ > 0 && job_group_ != child_) {
    if (!child_stopped) AwaitChildStop();
    ::kill(-job_group_, SIGSTOP);
  }
  job_stopped_ = true;
  if (held > 0 || (own_group_ && static_cast<int>(::tcgetpgrp(tty_)) == our_group_)) {
    if (terminal_ && held > 0) terminal_->KeepChildMode();
    TakeBackTerminal();
    if (terminal_) terminal_->SetMode(TerminalControl::Mode::kUser);
  }
  if (!stop_ignored_) StopBy(sig);
  saved_->cont_noted = 0;  // this continue is the one acted on here
  ContinueJob();
}

// The job goes on: with the terminal, when this process group has it (fg),
// given to the group of the job that had it, in the mode it had; without
// it when the user's shell has it (bg), unless the child is a shell.
void JobControl::ContinueJob() {
  if (child_ <= 0) return;
  if (own_group_ && static_cast<int>(::tcgetpgrp(tty_)) == our_group_) {
    if (job_group_ != child_ && ::kill(-job_group_, 0) != 0) job_group_ = child_;
    if (terminal_) terminal_->SetChildMode();
    GiveTerminal(tty_, job_group_);
  } else if (own_group_ && JobForeground() == 0) {
    if (!job_stopped_) {
      // The job ran on while we were stopped (SIGSTOP), and the user's
      // shell took the terminal: a read it waits in would take the user's
      // keys. Stopped and continued, as bg does it, the read begins again
      // and stops the job (SIGTTIN) until fg.
      ::kill(ChildTarget(), SIGSTOP);
      AwaitChildStop();
      if (job_group_ > 0 && job_group_ != child_) ::kill(-job_group_, SIGSTOP);
      job_stopped_ = true;
    }
    // A child that ignores SIGTTIN (an interactive shell) would read the
    // user's keys from the background, or take the terminal for its own
    // job: it waits, stopped, for fg.
    if (IgnoresTerminalInput(child_)) return;
  }
  job_stopped_ = false;
  SignalJob(SIGCONT, false);
}

// Waits (two seconds at most) until the child has stopped or ended,
// without taking the news from Wait.
void JobControl::AwaitChildStop() const {
  for (int i = 0; i < 2000; ++i) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child_), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) != 0) return;
    if (info.si_pid == child_) return;
    ::poll(nullptr, 0, 1);
  }
}

bool JobControl::ChildRunsOn() {
  // Given the foreground back while we ran (fg after bg, or after a STOP
  // and a CONT): it is the job's.
  if (own_group_ && static_cast<int>(::tcgetpgrp(tty_)) == our_group_) ContinueJob();
  const int held = JobForeground();
  if (held > 0) {
    job_group_ = held;
    // Noted while the job has the terminal: a stop we cannot see (SIGSTOP)
    // hands the terminal to the user's shell, which sets its own mode.
    if (terminal_) terminal_->KeepChildMode();
  }
  return true;
}

bool JobControl::Wait(int* status) {
  for (;;) {
    const pid_t r = ::waitpid(child_, status, WUNTRACED | WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || ending_) {
      const int err = r < 0 ? errno : ECHILD;
      Finished();
      errno = err;
      return false;
    }
    if (r == child_ && WIFSTOPPED(*status)) {
      const int sig = WSTOPSIG(*status);
      const bool terminal_stop = sig == SIGTTIN || sig == SIGTTOU;
      // Stopped for using the terminal before it had the foreground: it
      // only needs the terminal and a continue. From the background (we
      // were continued there) the job stops, as a shell's job does, until
      // fg.
      if (terminal_stop && own_group_ && (JobForeground() > 0 || static_cast<int>(::tcgetpgrp(tty_)) == our_group_))
        ContinueJob();
      else
        StopJob(terminal_stop ? sig : SIGTSTP, true);
      continue;
    }
    if (r == child_) {
      Finished();
      return true;
    }
    ReapOrphans(child_);
    if (saved_->stop_noted) {
      saved_->stop_noted = 0;
      StopJob(SIGTSTP, false);
      continue;
    }
    if (saved_->cont_noted) {
      saved_->cont_noted = 0;
      ContinueJob();
    }
    ChildRunsOn();
    pollfd p[2] = {{saved_->wake[0], POLLIN, 0}, {tty_, 0, 0}};
    const int n = ::poll(p, tty_ >= 0 ? 2 : 1, kWaitPollMs);
    if (n > 0 && (p[1].revents & (POLLHUP | POLLERR))) {
      // The terminal is gone: an ending, as its hang-up would be.
      ::raise(SIGHUP);
      EndJob();  // SIGHUP ignored here: the job ends all the same
      tty_ = -1;
      own_group_ = false;
    }
    char buf[64];
    if (saved_->wake[0] >= 0)
      while (::read(saved_->wake[0], buf, sizeof buf) > 0) {
      }
  }
}

void JobControl::Finished() {
  if (child_ > 0 && JobForeground() > 0) GiveTerminal(tty_, our_group_);
  DismissKeeper();
  child_ = 0;
  job_group_ = 0;
  if (holding_) {
    holding_ = false;
    ::sigprocmask(SIG_SETMASK, &saved_->mask_before, nullptr);
  }
}

void JobControl::EndJob() {
  if (child_ <= 0 || ending_) return;
  ending_ = 1;
  const int held = JobForeground();
  EndProcesses(self_, held);
  ReapEnded();
  if (own_group_ && tty_ >= 0) {
    const int foreground = static_cast<int>(::tcgetpgrp(tty_));
    // A terminal the user's shell has (the job ran on in the background)
    // is left alone.
    if (held > 0 || foreground == our_group_ || ::kill(-foreground, 0) != 0) {
      GiveTerminal(tty_, our_group_);
      if (terminal_) terminal_->SetMode(TerminalControl::Mode::kUser);
    }
  }
  DismissKeeper();
}

// Each step: the signal (a continue after it, for what is stopped) to every
// process of the run, and to the group given (the job that has the
// terminal), then a wait until none is left. self: this process, whose
// children the orphans of the run are; -1 in the keeper.
void JobControl::EndProcesses(int self, int group) {
  const int child = child_;
  const struct {
    int sig;
    int ms;
  } steps[] = {{SIGTERM, kTermMs}, {SIGHUP, kHupMs}, {SIGKILL, kKillMs}};
  const auto alive = [&] {
    ScanProcesses();
    return MarkDescendants(self, child, child_start_, keeper_) > 0 || (group > 0 && GroupAlive(group));
  };
  for (const auto& step : steps) {
    if (!alive()) return;
    for (int i = 0; i < g_proc_count; ++i) {
      if (!g_descendant[i]) continue;
      ::kill(g_procs[i].pid, step.sig);
      if (step.sig != SIGKILL) ::kill(g_procs[i].pid, SIGCONT);
    }
    if (group > 0) {
      ::kill(-group, step.sig);
      if (step.sig != SIGKILL) ::kill(-group, SIGCONT);
    }
    // By the clock: a scan of a busy system's processes takes a while.
    for (const long long until = NowMs() + step.ms; NowMs() < until;) {
      ::poll(nullptr, 0, 10);
      if (self > 0) ReapEnded();
      if (!alive()) return;
    }
  }
}

// A process of ours that outlives us for one thing: if we die without
// ending the child's job (SIGKILL), it ends it as EndJob would, and gives
// the terminal back to the user's shell in the user's mode. In a process
// group of its own, so that no stop or signal for ours reaches it; it
// learns of our end when the pipe closes, and that all is done when a byte
// comes first.
void JobControl::StartKeeper() {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(p[0]);
    ::close(p[1]);
    return;
  }
  if (pid == 0) {
    ::close(p[1]);
    // A name of its own, so that `pkill -9 paydex` or `killall paydex` ends
    // the program and leaves the keeper to clean up after it.
    ::prctl(PR_SET_NAME, "kestryn-keeper", 0, 0, 0);
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);  // the terminal is set from the background
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    char c = 0;
    ssize_t n = 0;
    while ((n = ::read(p[0], &c, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1 || child_ <= 0) ::_exit(0);
    int foreground = tty_ >= 0 ? static_cast<int>(::tcgetpgrp(tty_)) : 0;
    if (foreground == our_group_ || foreground == user_group_ || foreground == static_cast<int>(::getsid(0)))
      foreground = 0;
    keeper_ = -1;
    // The user's mode at once, before the job is ended (which may take two
    // seconds): the user's shell takes the terminal back as soon as we are
    // gone, and its line editor keeps the mode it finds then.
    if (own_group_ && tty_ >= 0 && terminal_) terminal_->SetMode(TerminalControl::Mode::kUser);
    EndProcesses(-1, foreground);
    // From the background, SIGTTOU ignored: the user's shell may have the
    // terminal already, and keeps it.
    if (own_group_ && tty_ >= 0) {
      if (terminal_) terminal_->SetMode(TerminalControl::Mode::kUser);
      if (static_cast<int>(::tcgetpgrp(tty_)) != user_group_) ::tcsetpgrp(tty_, user_group_);
    }
    ::_exit(0);
  }
  ::close(p[0]);
  ::setpgid(pid, pid);
  keeper_ = pid;
  keeper_pipe_ = p[1];
}

// The job is ended or has ended: the keeper goes without acting, and is
// reaped. Async-signal-safe.
void JobControl::DismissKeeper() {
  if (keeper_pipe_ >= 0) {
    const char done = 1;
    [[maybe_unused]] ssize_t n = ::write(keeper_pipe_, &done, 1);
    ::close(keeper_pipe_);
    keeper_pipe_ = -1;
  }
  if (keeper_ > 0) {
    while (::waitpid(keeper_, nullptr, 0) < 0 && errno == EINTR) {
    }
    keeper_ = 0;
  }
}

void JobControl::GiveTerminalToUser() {
  if (own_group_ && tty_ >= 0 && user_group_ != our_group_ && static_cast<int>(::tcgetpgrp(tty_)) == our_group_)
    GiveTerminal(tty_, user_group_);
}

}  // namespace kestryn
