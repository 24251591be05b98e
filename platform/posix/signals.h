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
// While a child program runs, the job's own dispositions are JobControl's
// (job_control.h), which keeps the job's state; the ending cleanup asks it
// to end the job.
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

// While a child program runs (JobControl, job_control.h): the ending
// cleanup first ends the child's job (end_job, async-signal-safe), and once
// the terminal is restored hands the terminal on (after_restore). Null for
// neither.
void SetChildEnding(void (*end_job)(int sig), void (*after_restore)());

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
// The same by sig's default action (SIGTSTP, SIGTTIN, SIGTTOU).
void StopProcessBy(int sig);

}  // namespace kestryn::signals
