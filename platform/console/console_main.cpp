#include "platform/console/console_main.h"

#include "platform/console/console_session.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/stream_console.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/files.h"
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

int RunOnConsole(const std::function<int(InOut&)>& program) {
  return RunOnConsole([&program](InOut& io, TerminalHandOff&) { return program(io); });
}

int RunOnConsole(const std::function<int(InOut&, TerminalHandOff&)>& program) {
  ConsoleSession session({.mode = TerminalControl::Mode::kRaw, .interrupt_exit = kExitInterrupted});
  FdSink& output = session.output();
  Keyboard keys(session.input(), {.terminal = session.at_terminal(), .utf8 = session.utf8()});
  StreamConsole console(output, session.output_is_terminal(), session.utf8());
  keys.SetBeforeWait([&output] { output.Flush(); });
  // The PC answered Ctrl-C with "^C" and a new line; the shell's prompt then
  // starts on a line of its own.
  if (session.at_terminal()) keys.SetOnInterrupt([&output] { output.Write("^C\r\n"); });
  FileSystem files;
  return CatchExit([&] {
    InOut io(keys, console, files);
    return program(io, session.hand_off());
  });
}

int RunOnLineConsole(const std::function<int(LineConsole&)>& program) {
  // Echo only while a line or an echoed key is read: keys typed meanwhile
  // stay unseen until a read takes them (or a discard drops them).
  ConsoleSession session({.mode = TerminalControl::Mode::kKeys, .interrupt_exit = -1});
  FdSink& output = session.output();
  // Standard input byte by byte: the rest is left to children.
  LineInput input(session.input(), session.terminal(), {.utf8 = session.utf8()});
  GlyphSink glyphs(output, session.utf8());
  ByteSink& screen = session.output_is_terminal() ? static_cast<ByteSink&>(glyphs) : output;
  input.SetBeforeWait([&output] { output.Flush(); });
  PosixProcessRunner runner(&session.hand_off(), session.utf8());
  FileSystem files;
  LineConsole console{input, screen, runner, files};
  return CatchExit([&] { return program(console); });
}

}  // namespace kestryn
