#include "platform/console/console_main.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/console/console_session.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/line_memory.h"
#include "platform/console/stream_console.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/file_system.h"
#include "platform/text/byte_streams.h"
#include "platform/text/glyphs.h"
#include "platform/text/program_exit.h"

namespace kestryn {

namespace {

// The terminal opened for writing, for an echo when standard output is not it.
class TerminalEcho {
 public:
  explicit TerminalEcho(bool wanted)
      : fd_(wanted ? ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1), sink_(fd_) {}
  ~TerminalEcho() {
    sink_.Flush();
    if (fd_ >= 0) ::close(fd_);
  }
  TerminalEcho(const TerminalEcho&) = delete;
  TerminalEcho& operator=(const TerminalEcho&) = delete;
  ByteSink* sink() { return fd_ >= 0 ? &sink_ : nullptr; }

 private:
  int fd_;
  FdSink sink_;
};

// The line console's screen: the program's own control sequences (a clear)
// reach only a terminal that can take them; a file, a pipe or TERM=dumb get
// the text alone.
class ControlsWhereTheyWork final : public ByteSink {
 public:
  ControlsWhereTheyWork(ByteSink& out, bool pass_controls) : out_(out), pass_controls_(pass_controls) {}
  void Write(std::string_view bytes) override { out_.Write(bytes); }
  void WriteControl(std::string_view bytes) override {
    if (pass_controls_) out_.WriteControl(bytes);
  }
  void Flush() override { out_.Flush(); }

 private:
  ByteSink& out_;
  bool pass_controls_;
};

// A signal that ends the program puts the cursor at the start of a line of
// its own: a line end when the last line shown holds text.
void KeepEndingPlacement(LineMemory& shown, ConsoleSession& session) {
  if (!session.output_is_terminal()) return;
  PosixTerminal& terminal = session.terminal();
  shown.SetOnLineOpen([&terminal](bool open) { terminal.SetEndingPlacement(open ? "\r\n" : ""); });
}

}  // namespace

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
  // After a stop the shell has written to the terminal: the current menu,
  // or prompt and what was typed after it, are written again.
  LineMemory shown(output);
  KeepEndingPlacement(shown, session);
  StreamConsole console(shown, session.output_is_terminal(), session.utf8(), session.can_clear());
  keys.SetBeforeWait([&shown] {
    shown.NoteWait();
    shown.Flush();
  });
  keys.SetEventService([&session] { session.ServiceEvents(); });
  session.SetStopAndRepaint([&output] { output.Flush(); },
                            [&shown, &session](bool continued) {
                              if (continued && session.output_is_terminal()) shown.WriteAgain();
                            });
  // The PC answered Ctrl-C with "^C" and a new line; the shell's prompt then
  // starts on a line of its own.
  if (session.at_terminal()) keys.SetOnInterrupt([&output] { output.Write("^C\r\n"); });
  FileSystem files;
  const int code = CatchExit([&] {
    InOut io(keys, console, files);
    return program(io, session.hand_off());
  });
  // A dialogue that ends on a question (fileflag's "Is there another file ? ")
  // leaves the shell's prompt a line of its own at a terminal; a pipe gets the
  // dialogue's bytes as they are.
  if (session.output_is_terminal() && !shown.AtLineStart()) {
    shown.Write("\r\n");
    shown.Flush();
  }
  return code;
}

int RunOnLineConsole(const std::function<int(LineConsole&)>& program) {
  // Echo only while a line or an echoed key is read: keys typed meanwhile
  // stay unseen until a read takes them (or a discard drops them).
  ConsoleSession session({.mode = TerminalControl::Mode::kKeys, .interrupt_exit = -1});
  FdSink& output = session.output();
  LineMemory shown(output);
  KeepEndingPlacement(shown, session);
  // Standard input byte by byte: the rest is left to children. A line typed
  // is echoed among the program's output, or, when that goes elsewhere, on
  // the terminal itself, as the terminal's own echo would be.
  TerminalEcho elsewhere(session.at_terminal() && !session.output_is_terminal());
  ByteSink* echo = session.output_is_terminal() ? &shown : elsewhere.sink();
  LineInput input(session.input(), session.terminal(), {.utf8 = session.utf8(), .echo = echo});
  ControlsWhereTheyWork controls(shown, session.can_clear());
  GlyphSink glyphs(controls, session.utf8());
  ByteSink& screen = session.output_is_terminal() ? static_cast<ByteSink&>(glyphs) : controls;
  input.SetBeforeWait([&shown] {
    shown.NoteWait();
    shown.Flush();
  });
  session.SetStopAndRepaint([&output] { output.Flush(); },
                            [&shown, &session](bool continued) {
                              if (continued && session.output_is_terminal()) shown.WriteAgain();
                            });
  PosixProcessRunner runner(&session.hand_off(), session.utf8());
  FileSystem files;
  LineConsole console{input, screen, runner, files};
  return CatchExit([&] { return program(console); });
}

}  // namespace kestryn
