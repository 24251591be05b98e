#include "platform/console/console_main.h"

#include <unistd.h>

#include "platform/console/stream_console.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/locale_charset.h"
#include "platform/text/byte_streams.h"
#include "platform/text/glyphs.h"
#include "platform/text/program_exit.h"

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
  ConsoleHandOff(TerminalGuard& guard, ByteSink& output) : guard_(guard), output_(output) {}
  void Release() override {
    output_.Flush();
    guard_.Release();
  }
  void Reclaim() override { guard_.Reclaim(); }
  TerminalControl* control() override { return guard_.control(); }

 private:
  TerminalGuard& guard_;
  ByteSink& output_;
};

}  // namespace

int RunOnConsole(const std::function<int(InOut&)>& program) {
  return RunOnConsole([&program](InOut& io, TerminalHandOff&) { return program(io); });
}

int RunOnConsole(const std::function<int(InOut&, TerminalHandOff&)>& program) {
  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, kExitInterrupted);
  TerminalGuard guard(terminal, TerminalControl::Mode::kRaw);
  FdByteSource input(STDIN_FILENO);
  const bool utf8 = LocaleIsUtf8();
  Keyboard keys(input, {.terminal = guard.active(), .utf8 = utf8});
  FdSink output(STDOUT_FILENO);
  StreamConsole console(output, terminal.output_is_terminal(), utf8);
  keys.SetBeforeWait([&output] { output.Flush(); });
  input.SetWakeUp(terminal.wake_fd(), [&] {
    ServiceTerminalEvents(
        terminal, [&output] { output.Flush(); }, nullptr);
  });
  // The PC answered Ctrl-C with "^C" and a new line; the shell's prompt then
  // starts on a line of its own.
  if (guard.active()) keys.SetOnInterrupt([&output] { output.Write("^C\r\n"); });
  FileSystem files;
  ConsoleHandOff hand_off(guard, output);
  int code = CatchExit([&] {
    InOut io(keys, console, files);
    return program(io, hand_off);
  });
  output.Flush();
  return code;
}

int RunOnLineConsole(const std::function<int(LineConsole&)>& program) {
  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, /*sigint_exit_code=*/-1);
  // Echo only while a line or an echoed key is read: keys typed meanwhile
  // stay unseen until a read takes them (or a discard drops them).
  TerminalGuard guard(terminal, TerminalControl::Mode::kKeys);
  FdByteSource source(STDIN_FILENO);  // byte by byte: the rest is left to children
  const bool utf8 = LocaleIsUtf8();
  LineInput input(source, terminal, {.utf8 = utf8});
  FdSink output(STDOUT_FILENO);
  GlyphSink glyphs(output, utf8);
  ByteSink& screen = terminal.output_is_terminal() ? static_cast<ByteSink&>(glyphs) : output;
  input.SetBeforeWait([&output] { output.Flush(); });
  source.SetWakeUp(terminal.wake_fd(), [&] {
    ServiceTerminalEvents(
        terminal, [&output] { output.Flush(); }, nullptr);
  });
  ConsoleHandOff hand_off(guard, output);
  PosixProcessRunner runner(&hand_off, utf8);
  FileSystem files;
  LineConsole console{input, screen, runner, files};
  const int code = CatchExit([&] { return program(console); });
  output.Flush();
  return code;
}

}  // namespace kestryn
