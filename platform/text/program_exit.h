#pragma once

namespace kestryn {

// Exit codes shared by the programs.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitInterrupted = 6;  // Ctrl-C, or input that has ended
inline constexpr int kExitCriticalAbort = 8;
// Ended as an uncaught Ctrl-C ends a process (a Ctrl-C that came through a
// stream to a program that leaves line editing to the terminal): its entry
// helper restores the terminal and then ends by SIGINT (EndAsInterrupted), which a
// shell reports as this status.
inline constexpr int kExitAsSigint = 128 + 2;

// Thrown from deep inside a dialogue to end the program with a code. The
// programs' entry functions let it pass; one catcher under the mains
// (CatchExit) turns it into the code, so the terminal guard and open files
// unwind normally, and an in-process test gets the code back as a value.
struct ProgramExit {
  int code;
};

}  // namespace kestryn
