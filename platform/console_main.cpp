#include "platform/console_main.h"

#include <unistd.h>

#include "platform/locale_charset.h"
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

namespace {

// The terminal guard, with the console's output flushed before a child runs.
class ConsoleHandOff final : public TerminalHandOff {
 public:
  ConsoleHandOff(TerminalGuard& guard, FdSink& output) : guard_(guard), output_(output) {}
  void Release() override {
    output_.Flush();
    guard_.Release();
  }
  void Reclaim() override { guard_.Reclaim(); }

 private:
  TerminalGuard& guard_;
  FdSink& output_;
};

}  // namespace

int RunOnConsole(const std::function<int(InOut&)>& program) {
  return RunOnConsole([&program](InOut& io, TerminalHandOff&) { return program(io); });
}

int RunOnConsole(const std::function<int(InOut&, TerminalHandOff&)>& program) {
  TerminalGuard terminal;
  FdByteSource input(STDIN_FILENO);
  Keyboard keys(input, terminal.active(), LocaleIsUtf8());
  FdSink output(STDOUT_FILENO);
  StreamConsole console(output, ::isatty(STDOUT_FILENO) == 1);
  keys.SetBeforeWait([&output] { output.Flush(); });
  // The PC answered Ctrl-C with "^C" and a new line; the shell's prompt then
  // starts on a line of its own.
  if (terminal.active()) keys.SetOnInterrupt([&output] { output.Write("^C\r\n"); });
  FileSystem files;
  ConsoleHandOff hand_off(terminal, output);
  int code = CatchExit([&] {
    InOut io(keys, console, files);
    return program(io, hand_off);
  });
  output.Flush();
  return code;
}

}  // namespace kestryn
