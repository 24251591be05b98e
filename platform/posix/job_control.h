#pragma once

#include <csignal>
#include <memory>

namespace kestryn {

class TerminalControl;

// Job control of a child program, as a job-control shell does it for its
// jobs, in one object: the child's process group, which group has the
// terminal's foreground, the child's saved mode (kept by the
// TerminalControl, the one way a mode is set), and the signals held back
// while the child starts. One runs at a time; while it lives:
//  - the keyboard's signals are the child's: with a process group of its
//    own only it gets them (a SIGINT or SIGQUIT sent to us ends us as at
//    any time); in ours we ignore SIGINT and SIGQUIT meanwhile. SIGTSTP,
//    SIGCONT and SIGCHLD are noted and acted on by Wait;
//  - the child runs in a process group of its own with the terminal's
//    foreground (when standard input is a terminal and ours has it);
//  - a stop of the child, or of this process, stops the whole job: the
//    child, then the job its shell runs, then, with the terminal back in the
//    user's mode, this process, so that the user's shell sees the job
//    stopped; on fg the job gets the foreground in its own mode and a
//    SIGCONT, whether it was stopped or ran on (bg, then fg; a STOP, a
//    CONT, then fg);
//  - a signal that ends this process ends the child's whole job first:
//    SIGTERM, then SIGHUP, then SIGKILL, about a second apart (two seconds
//    in all at most); the terminal comes back to the user's shell's group
//    in the user's mode. The terminal hanging up is such an ending;
//  - the child is asked to end (SIGHUP) when this process dies, however it
//    dies, and every process it leaves behind stays a descendant of ours
//    (a child subreaper), so that none is lost when its parent goes; killed
//    outright (SIGKILL), this process leaves a keeper that ends the job as
//    above and gives the terminal back.
class JobControl {
 public:
  // terminal: where the user's and the child's modes are set; none when
  // there is no terminal to hand over (tests, a stream).
  explicit JobControl(TerminalControl* terminal);
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // Whether the child gets a process group of its own and the terminal.
  bool own_group() const { return own_group_; }

  // In the child, between fork and exec (async-signal-safe): its own group
  // with the terminal's foreground, a SIGHUP once this process dies, the
  // default dispositions of the signals ignored or caught here meanwhile,
  // nothing blocked. False when this process has died already (the child
  // should end at once).
  bool PrepareChild() const;

  // The child has started: it gets the terminal, and the signals held back
  // meanwhile come in.
  void Started(int pid);

  // Waits until the child has ended, acting on its stops and on ours; its
  // status as waitpid gives it. False (errno set) when it cannot be waited
  // for (with SIGCHLD ignored, the system reaped it).
  bool Wait(int* status);

  // The job ends now (async-signal-safe): TERM, HUP, KILL as above, the
  // terminal back with this process group in the user's mode.
  void EndJob();
  // The terminal's foreground to the user's shell's group.
  void GiveTerminalToUser();

 private:
  struct Saved;

  bool ChildRunsOn();
  void StopJob(int sig, bool child_stopped);
  void ContinueJob();
  void AwaitChildStop() const;
  int JobForeground() const;
  int ChildTarget() const { return own_group_ ? -child_ : child_; }
  void SignalJob(int sig, bool child_first);
  void TakeBackTerminal();
  void Finished();
  void EndProcesses(int self, int group);
  void StartKeeper();
  void DismissKeeper();

  TerminalControl* terminal_;
  int tty_ = -1;  // the terminal, when the child gets its foreground
  bool own_group_ = false;
  int self_ = 0;        // this process, for the child's check of its parent
  int our_group_ = 0;   // this process's group
  int user_group_ = 0;  // the user's shell's group: the foreground's at the end
  int child_ = 0;
  long long child_start_ = 0;  // when it started, in clock ticks since boot
  // The group of the child's job that the foreground goes back to: the
  // child's, or one it gave the foreground to (a job of the child's shell).
  int job_group_ = 0;
  bool job_stopped_ = false;   // stopped by us, with this process
  bool chld_caught_ = false;   // SIGCHLD has our handler (it was not ignored)
  bool stop_ignored_ = false;  // SIGTSTP was ignored here: the job never stops
  bool holding_ = false;       // the ending and stop signals are held back
  bool subreaper_ = false;
  int keeper_ = 0;                         // the process that ends the job if we are killed
  int keeper_pipe_ = -1;                   // closed when we end; a byte first: nothing to do
  volatile std::sig_atomic_t ending_ = 0;  // EndJob has begun
  std::unique_ptr<Saved> saved_;           // the dispositions replaced, the mask, what the handlers noted
};

// Gives the terminal's foreground to a process group, also from the
// background (SIGTTOU held off meanwhile). Async-signal-safe.
void GiveTerminal(int fd, int group);

}  // namespace kestryn
