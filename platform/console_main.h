#pragma once

#include <functional>

#include "platform/in_out.h"
#include "platform/terminal.h"

namespace kestryn {

// Runs a line program on the real console: standard input (a terminal in raw
// mode, or a stream), standard output, the current directory. Gives back the
// exit code, the terminal restored.
int RunOnConsole(const std::function<int(InOut&)>& program);
// The same for a program that starts child programs: it is handed the
// terminal to pass to its process runner. Releasing it also flushes what the
// program has written, so the child's output comes after it.
int RunOnConsole(const std::function<int(InOut&, TerminalHandOff&)>& program);

// Runs a program body, turning a ProgramExit into its code.
int CatchExit(const std::function<int()>& body);

}  // namespace kestryn
