#include "platform/console/screen_console.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/console/console_main.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/locale_charset.h"
#include "platform/posix/write_all.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

// Hands the real terminal to a child: the model flushed and the cursor shown
// where the model has it first; raw mode after, the child's output left on
// the screen until the program writes over it.
class ScreenHandOff final : public TerminalHandOff {
 public:
  ScreenHandOff(TerminalGuard& guard, TerminalRenderer& renderer, ScreenModel& model)
      : guard_(guard), renderer_(renderer), model_(model) {}
  void Release() override {
    renderer_.Render(model_);
    guard_.Release();
  }
  void Reclaim() override {
    guard_.Reclaim();
    renderer_.ForgetShown(model_);
  }
  TerminalControl* control() override { return guard_.control(); }

 private:
  TerminalGuard& guard_;
  TerminalRenderer& renderer_;
  ScreenModel& model_;
};

void WriteToStderr(const std::string& s) { WriteAll(STDERR_FILENO, s); }

}  // namespace

void ScreenTeletype::PutChar(unsigned char c) {
  switch (c) {
    case kLineEnd:
      video_.Teletype(13);
      video_.Teletype(10);
      return;
    case 9:  // the console expands a tab to the next multiple of 8
      do video_.Teletype(' ');
      while (video_.CursorCol() % 8 != 0);
      return;
    default: video_.Teletype(c); return;
  }
}

void ScreenTeletype::ClearScreen() {
  video_.screen().Clear(kNormalAttr);
  video_.SetCursor(0, 0);
}

namespace {

std::string Count(int n, std::string_view one, std::string_view many) {
  return n == 1 ? "one " + std::string(one) : std::to_string(n) + " " + std::string(many);
}

}  // namespace

std::string TerminalTooSmallMessage(int rows, int cols) {
  std::string m = "This program needs a terminal of at least 80 columns and 25 rows; this one has " +
                  std::to_string(cols) + " columns and " + std::to_string(rows) + " rows.\n";
  const int taller = kScreenRowsNeeded - rows;
  const int wider = kScreenColsNeeded - cols;
  std::string change;
  if (taller > 0) change = Count(taller, "row taller", "rows taller");
  if (wider > 0) change += (change.empty() ? "" : " and ") + Count(wider, "column wider", "columns wider");
  if (!change.empty()) m += "Make the window " + change + ".\n";
  return m;
}

std::string TerminalTypeMessage(std::string_view term) {
  std::string m = "This program needs a terminal that can place the cursor; TERM is ";
  if (term.empty()) {
    m += "not set";
  } else {
    m += '"';
    m += term;
    m += '"';
  }
  m += ". Set TERM to your terminal's type (for instance xterm-256color).\n";
  return m;
}

bool TerminalTypeUsable(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

int RunOnScreen(const std::function<int(ScreenIo&)>& program) {
  PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, kExitInterrupted);
  if (terminal.output_is_terminal()) {
    const char* term = std::getenv("TERM");
    if (!TerminalTypeUsable(term)) {
      WriteToStderr(TerminalTypeMessage(term ? term : ""));
      return kExitFailure;
    }
  }
  if (auto size = terminal.Size()) {
    if (size->rows < kScreenRowsNeeded || size->cols < kScreenColsNeeded) {
      WriteToStderr(TerminalTooSmallMessage(size->rows, size->cols));
      return kExitFailure;
    }
  }
  TerminalGuard guard(terminal, TerminalControl::Mode::kRaw);
  terminal.SetRestoreSequence("\x1b[m\x1b[?25h");
  FdByteSource input(STDIN_FILENO);
  const bool utf8 = LocaleIsUtf8();
  Keyboard keys(input, {.terminal = guard.active(), .utf8 = utf8});
  FdSink output(STDOUT_FILENO);
  ScreenModel model;
  VideoServices video(model);
  TerminalRenderer renderer(output, utf8);
  // A stop leaves the cursor on the last row (the restore sequence shows it
  // and resets the attributes); a continue or a resize repaints every cell.
  input.SetWakeUp(terminal.wake_fd(), [&] {
    ServiceTerminalEvents(
        terminal,
        [&] {
          renderer.Render(model);
          output.Write("\x1b[" + std::to_string(ScreenModel::kRows) + ";1H");
          output.Flush();
        },
        [&] {
          if (auto size = terminal.Size())
            renderer.SetTerminalSize(size->rows, size->cols);
          else
            renderer.Invalidate();
          renderer.Render(model);
        });
  });
  ScreenTeletype teletype(video);
  FileSystem files;
  ScreenHandOff handoff(guard, renderer, model);
  keys.SetBeforeWait([&] { renderer.Render(model); });
  const int code = CatchExit([&] {
    InOut io(keys, teletype, files);
    io.SetScreenCp437(true);
    ScreenIo screen{io, keys, model, video, handoff};
    return program(screen);
  });
  renderer.Leave(model);
  return code;
}

}  // namespace kestryn
