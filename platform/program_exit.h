#pragma once

namespace kestryn {

// Exit codes shared by the programs.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitInterrupted = 6;  // Ctrl-C, or input that has ended
inline constexpr int kExitCriticalAbort = 8;

// Thrown from deep inside a dialogue to end the program with a code. Each
// program's entry function catches it, so the terminal guard and open files
// unwind normally and an in-process test gets the code back as a value.
struct ProgramExit {
  int code;
};

}  // namespace kestryn
