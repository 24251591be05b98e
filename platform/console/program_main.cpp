/*
 * Gives each kind of program its main in the same three steps: standard options and command-line
 * mode first, then the dialogue on a console of the right kind, then the dialogue's code passed
 * through ExitStatus. A code from BeforeDialogue is returned as it is, before the dialogue's
 * console is set up. For programs that start children, the process runner is built inside the
 * console's callback, because the terminal hand-off it points to is given out only there.
 */
#include "platform/console/program_main.h"

#include "platform/console/console_session.h"
#include "platform/console/line_input.h"
#include "platform/console/stream_console.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/process_runner.h"
#include "platform/text/byte_streams.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

// The standard options, then the command-line mode when there are
// arguments for it. Empty when the dialogue is to run.
std::optional<int> BeforeDialogue(int argc, char** argv, const ProgramInfo& info, CommandMode command) {
  // Asked first, so a standard option is answered even by a program with a command-line mode of
  // its own.
  if (auto code = HandleStandardOptions(argc, argv, info)) return code;
  // argv[0] counts too, so a bare "scrivo2" has argc 1 and goes on to the dialogue.
  if (command != nullptr && argc > 1) return RunCommandLine(argc, argv, info, command);
  return std::nullopt;
}

}  // namespace

int RunLineMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(InOut&)>& program,
                CommandMode command) {
  if (auto code = BeforeDialogue(argc, argv, info, command)) return *code;
  return ExitStatus(RunOnConsole(program), info);
}

int RunLineMain(int argc, char** argv, const ProgramInfo& info,
                const std::function<int(InOut&, ProcessRunner&)>& program, CommandMode command) {
  if (auto code = BeforeDialogue(argc, argv, info, command)) return *code;
  return ExitStatus(RunOnConsole([&program](InOut& io, TerminalHandOff& terminal) {
                      PosixProcessRunner runner(&terminal);
                      return program(io, runner);
                    }),
                    info);
}

int RunScreenMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(ScreenIo&)>& program,
                  CommandMode command) {
  if (auto code = BeforeDialogue(argc, argv, info, command)) return *code;
  return ExitStatus(RunOnScreen(info.name, program), info);
}

int RunScreenMain(int argc, char** argv, const ProgramInfo& info,
                  const std::function<int(ScreenIo&, ProcessRunner&)>& program, CommandMode command) {
  if (auto code = BeforeDialogue(argc, argv, info, command)) return *code;
  return ExitStatus(RunOnScreen(info.name,
                                [&program](ScreenIo& s) {
                                  // The runner lives only as long as this callback, so it is gone
                                  // before RunOnScreen draws the last screen and its session ends.
                                  PosixProcessRunner runner(&s.terminal);
                                  return program(s, runner);
                                }),
                    info);
}

int RunLineConsoleMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(LineConsole&)>& program,
                       CommandMode command) {
  if (auto code = BeforeDialogue(argc, argv, info, command)) return *code;
  const int code = RunOnLineConsole(program);
  // This has to wait until RunOnLineConsole has returned, since the signal ends the process and
  // nothing after it would run.
  if (code == kExitAsSigint) EndAsInterrupted();
  return ExitStatus(code, info);
}

int RunStreamMain(int argc, char** argv, const ProgramInfo& info, const std::function<int(CharWriter&)>& program) {
  if (auto code = BeforeDialogue(argc, argv, info, nullptr)) return *code;
  int code = 0;
  {
    // The inner block destroys the console and then its sink before ExitStatus is called; code is
    // declared outside to outlive them.
    FdSink out(1);
    // No session: the text goes out as it is, a clear only to a terminal
    // that can take it (credits > file gets the banner alone).
    StreamConsole console(out, /*control_glyphs=*/false, /*utf8=*/true, StandardOutputCanBeCleared());
    code = program(console);
  }
  return ExitStatus(code, info);
}

}  // namespace kestryn
