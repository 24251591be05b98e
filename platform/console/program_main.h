#pragma once

#include <functional>

#include "platform/console/command_line.h"
#include "platform/console/console_main.h"
#include "platform/console/screen_console.h"

namespace kestryn {

class CharWriter;

// The whole of a program's main, one helper for each kind of program. Each
// handles the standard options first; with arguments, a program that has a
// command-line mode runs it; otherwise the dialogue runs on the real console
// and its code becomes the exit status (ExitStatus).

// A line program in raw mode (scrivo2, fileflag); one that starts child
// programs (paydex) is given a process runner that hands them the terminal.
int RunLineMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(InOut&)>& program,
                CommandMode command = nullptr);
int RunLineMain(int argc, char** argv, const ProgramInfo& info,
                const std::function<int(InOut&, ProcessRunner&)>& program, CommandMode command = nullptr);

// A screen program (scrivo3, filewright), likewise with or without a runner.
int RunScreenMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(ScreenIo&)>& program,
                  CommandMode command = nullptr);
int RunScreenMain(int argc, char** argv, const ProgramInfo& info,
                  const std::function<int(ScreenIo&, ProcessRunner&)>& program, CommandMode command = nullptr);

// A program that leaves line editing to the terminal (tobasic, rundeck).
// A ProgramExit{kExitAsSigint} ends the process by SIGINT once the terminal
// is back, as an uncaught Ctrl-C would have ended it.
int RunLineConsoleMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(LineConsole&)>& program,
                       CommandMode command = nullptr);

// A program that only writes to standard output (credits).
int RunStreamMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(CharWriter&)>& program);

}  // namespace kestryn
