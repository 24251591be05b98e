#pragma once

#include <string_view>

namespace kestryn::signals {

// Every signal disposition the programs set is set here, so that what a
// signal does is decided in one place:
//  - SIGXFSZ: a write past a file-size limit fails with EFBIG instead of
//    ending the process (CatchFileSizeLimit);
//  - every other signal whose default action ends the process: the ending
//    cleanup first (the terminal put back, unfinished outputs removed), then
//    the process ends by that same signal; a crash signal goes on to the
//    handler that was there before (a sanitizer's report still prints);
//    SIGINT may end the process with an exit code instead; a signal that was
//    ignored stays ignored;
//  - SIGTSTP, SIGCONT, SIGWINCH: only noted, for the program to act on where
//    it waits for a key.
// The handlers read only plain data set before they go in, and call only
// what is safe in a handler.

// A write past a size limit fails (EFBIG) instead of ending the process. A
// handler rather than SIG_IGN, so that child programs get the default back.
void CatchFileSizeLimit();

// The ending handlers, installed while anyone holds them: the terminal for
// its life, and each unfinished output.
void HoldEndingHandlers();
void ReleaseEndingHandlers();

// The terminal's part of the ending cleanup (async-signal-safe), or null.
void SetTerminalRestore(void (*restore)());
// SIGINT ends the process with this exit code after the cleanup; a negative
// code ends it by the signal, as the other ending signals do.
void SetInterruptExitCode(int code);

// A file that an ending removes: the temporary file of an output not yet in
// place. Gives a slot for DropPendingFile, or -1 when none is free (the file
// then stays behind if a signal ends the process). dir_fd must stay open.
int AddPendingFile(int dir_fd, std::string_view name);
void DropPendingFile(int slot);

// Ends the process by SIGINT, as a Ctrl-C at a shell program does, once the
// program has put everything back.
[[noreturn]] void EndByInterrupt();

// The dispositions while a child program runs, set on construction and put
// back on destruction, in reverse order: SIGINT and SIGQUIT ignored (the
// keyboard's signals are the child's); SIGTSTP stops the child with this
// process (StopWithChild); SIGCONT noted so that it interrupts a wait for
// the child. From construction until SetChild the signals that end or stop
// this process are held back, so that none comes before the child is known.
class ChildScope {
 public:
  ChildScope();
  ~ChildScope();
  ChildScope(const ChildScope&) = delete;
  ChildScope& operator=(const ChildScope&) = delete;

  // The child has started. terminal_fd: the terminal it gets, in a process
  // group of its own (led by pid) that is given the terminal's foreground;
  // -1: it stays in this process group. From now a signal that ends this
  // process passes on to the child first, with SIGHUP and SIGCONT after it
  // (so that no child is left reading the terminal), waits a moment for it
  // to end, and the terminal comes back to this process group in the mode it
  // had when the child started.
  void SetChild(int pid, int terminal_fd);
  // The child has ended: the terminal back to this process group if the
  // child's job holds it; signals no longer reach it.
  void ChildEnded();
  // The child has stopped (the wait saw it): the whole job stops, with the
  // job of the child's shell, if it runs one, then, with the terminal back in
  // the mode it had when the child started, this process by sig's default
  // action (none when SIGTSTP was ignored here). Once this process is
  // continued the child is too (ContinueChild). A SIGTSTP to this process
  // does the same, stopping the child first by SIGSTOP (which a shell cannot
  // ignore).
  void StopWithChild(int sig);
  // The child goes on: if this process group holds the terminal, the group
  // of the child's job that had it (the child's, or its shell's job) gets it
  // back, in the mode it had when the job stopped; then SIGCONT.
  void ContinueChild();
  // Whether the terminal's foreground is this process group or the child's
  // job's (not so when this process was continued in the background).
  bool JobHasTerminal() const;
  // Whether this process was continued since the last look.
  bool TakeContinued();
  // The child's status (as waitpid gives it) when a stop of the job found it
  // ended and reaped it, so that a wait for it fails.
  bool TakeEnd(int* status);
};

// Gives the terminal's foreground to a process group, also from the
// background (SIGTTOU held off meanwhile). Async-signal-safe.
void GiveTerminal(int fd, int group);

// Stop, continue and resize, noted while anyone holds them.
void HoldNotedHandlers();
void ReleaseNotedHandlers();
struct Noted {
  bool stop = false;       // SIGTSTP
  bool continued = false;  // SIGCONT
  bool resized = false;    // SIGWINCH
  bool any() const { return stop || continued || resized; }
};
// Readable whenever a signal has been noted.
int WakeFd();
Noted TakeNoted();
// Stops the process as SIGTSTP's default action does; returns once it is
// continued.
void StopProcess();

}  // namespace kestryn::signals
