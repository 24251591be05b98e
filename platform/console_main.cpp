#include "platform/console_main.h"

#include <unistd.h>

#include "platform/program_exit.h"
#include "platform/terminal.h"

namespace kestryn {

int CatchExit(const std::function<int()>& body) {
  try {
    return body();
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

int RunOnConsole(const std::function<int(InOut&)>& program) {
  TerminalGuard terminal;
  FdByteSource input(STDIN_FILENO);
  Keyboard keys(input, terminal.active());
  FdSink output(STDOUT_FILENO);
  StreamConsole console(output);
  keys.SetBeforeWait([&output] { output.Flush(); });
  FileSystem files;
  int code = CatchExit([&] {
    InOut io(keys, console, files);
    return program(io);
  });
  output.Flush();
  return code;
}

}  // namespace kestryn
