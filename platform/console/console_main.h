#pragma once

#include <functional>

#include "platform/console/line_input.h"
#include "platform/posix/process_runner.h"
#include "platform/posix/terminal.h"

namespace kestryn {

class FileSystem;

class ByteSink;

class InOut;

// Runs a line program on the real console: standard input (a terminal in raw
// mode, or a stream), standard output, the current directory. Gives back the
// exit code, the terminal restored. A stop (SIGTSTP) gives the terminal back
// until the program is continued.
int RunOnConsole(const std::function<int(InOut&)>& program);
// The same for a program that starts child programs: it is handed the
// terminal to pass to its process runner. Releasing it also flushes what the
// program has written, so the child's output comes after it.
int RunOnConsole(const std::function<int(InOut&, TerminalHandOff&)>& program);

// What a program gets that leaves line editing to the terminal.
struct LineConsole {
  LineInput& input;       // standard input; keys without echo between reads
  ByteSink& screen;       // standard output; on a terminal, control characters as glyphs
  ProcessRunner& runner;  // hands the terminal to each child and takes it back
  const FileSystem& files;
};
// Runs such a program (tobasic, rundeck) on the real console. Ctrl-C at a
// terminal puts the terminal back and ends the process by SIGINT.
int RunOnLineConsole(const std::function<int(LineConsole&)>& program);

// Runs a program body, turning a ProgramExit into its code.
int CatchExit(const std::function<int()>& body);

}  // namespace kestryn
