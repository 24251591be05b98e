#pragma once

#include <functional>

#include "platform/in_out.h"

namespace kestryn {

// Runs a line program on the real console: standard input (a terminal in raw
// mode, or a stream), standard output, the current directory. Gives back the
// exit code, the terminal restored.
int RunOnConsole(const std::function<int(InOut&)>& program);

// Runs a program body, turning a ProgramExit into its code.
int CatchExit(const std::function<int()>& body);

}  // namespace kestryn
