#include "platform/console/screen_console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console/console_main.h"
#include "platform/console/console_session.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/file_system.h"
#include "platform/posix/locale_charset.h"
#include "platform/posix/terminal.h"
#include "platform/posix/write_all.h"
#include "platform/screen/screen_model.h"
#include "platform/screen/screen_renderer.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"
#include "platform/text/terminal_sequences.h"

namespace kestryn {
namespace {

void WriteToStderr(const std::string& s) { WriteAll(STDERR_FILENO, s); }

// Where a signal that ends the program leaves the cursor: where Finish
// would, at the start of the line below the last row drawn (a new line
// scrolled in when that is the terminal's last), in the normal colours.
std::string EndingPlacement(const ScreenModel& model, int offset, std::optional<TerminalSize> size) {
  if (!size) return "";
  const std::string reset(term::kSgrReset);
  if (size->rows < kScreenRowsNeeded || size->cols < kScreenColsNeeded) return reset + term::CursorTo(2, 1);
  const int below = std::max(model.LastDrawnRow() + 1, offset);
  const int last_shown = offset + std::min(size->rows, ScreenModel::kRows) - 1;
  if (below <= last_shown) return reset + term::CursorTo(below - offset + 1, 1);
  return reset + term::CursorTo(last_shown - offset + 1, 1) + "\r\n";
}

// The terminal's mouse reports as the menus want them: on while a menu
// waits, off otherwise. What the terminal has is kept, so that each change
// goes out once: on with the screen update before the menu's wait, off at
// once when the menu is left. The restore bytes (a stop, a child, every
// ending) turn them off too; after a continue they come back on with the
// repaint when a menu still waits.
class MouseSwitch {
 public:
  explicit MouseSwitch(ByteSink& out) : out_(out) {}
  void Want(bool on) {
    wanted_ = on;
    if (!on) {
      Sync();
      out_.Flush();
    }
  }
  void Sync() {
    if (wanted_ == shown_) return;
    out_.Write(wanted_ ? term::kMouseOn : term::kMouseOff);
    shown_ = wanted_;
  }
  // The restore bytes are going out, and with them the reports' end.
  void Restored() { shown_ = false; }

 private:
  ByteSink& out_;
  bool wanted_ = false;
  bool shown_ = false;
};

}  // namespace

bool MenuMouseAllowed(const MouseConditions& c) {
  if (!c.input_is_terminal || !c.output_is_terminal || !TerminalTypeUsable(c.term)) return false;
  return c.setting == nullptr || std::string_view(c.setting) != "0";
}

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
  std::string m = "needs a terminal of at least " + Count(kScreenColsNeeded, "column", "columns") + " and " +
                  Count(kScreenRowsNeeded, "row", "rows") + ".\n";
  m += "This one has " + Count(cols, "column", "columns") + " and " + Count(rows, "row", "rows") + ".\n";
  const int taller = kScreenRowsNeeded - rows;
  const int wider = kScreenColsNeeded - cols;
  std::string change;
  if (taller > 0) change = Count(taller, "row taller", "rows taller");
  if (wider > 0) change += (change.empty() ? "" : " and ") + Count(wider, "column wider", "columns wider");
  if (!change.empty()) m += "Make the window " + change + ".\n";
  return m;
}

std::string TerminalTypeMessage(std::string_view term) {
  std::string m = "needs a terminal that can place the cursor; TERM is ";
  if (term.empty()) {
    m += "not set";
  } else {
    m += '"';
    m += term;
    m += '"';
  }
  m += ".\nSet TERM to your terminal's type (for instance xterm-256color).\n";
  return m;
}

std::string OutputNotTerminalMessage() { return "needs standard output to be a terminal, not a file or a pipe.\n"; }

std::optional<std::string> ScreenRefusalFor(const ScreenConditions& c) {
  if (!c.output_is_terminal) {
    if (c.input_is_terminal) return OutputNotTerminalMessage();
    return std::nullopt;  // a script: keys from a stream, the screen into one
  }
  if (!TerminalTypeUsable(c.term)) return TerminalTypeMessage(c.term ? c.term : "");
  if (c.size && (c.size->rows < kScreenRowsNeeded || c.size->cols < kScreenColsNeeded))
    return TerminalTooSmallMessage(c.size->rows, c.size->cols);
  return std::nullopt;
}

std::string NamedLines(std::string_view program, std::string_view text) {
  std::string named;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    named.append(program).append(": ").append(text.substr(0, end));
    text.remove_prefix(end);
  }
  return named;
}

std::optional<std::string> ScreenRefusal() {
  return ScreenRefusalFor({.input_is_terminal = ::isatty(STDIN_FILENO) == 1,
                           .output_is_terminal = OutputIsTerminal(),
                           .term = std::getenv("TERM"),
                           .size = WindowSizeOf(STDOUT_FILENO)});
}

int RunOnScreen(std::string_view name, const std::function<int(ScreenIo&)>& program) {
  if (std::optional<std::string> refusal = ScreenRefusal()) {
    WriteToStderr(NamedLines(name, *refusal));
    return kExitFailure;
  }
  const bool mouse_allowed = MenuMouseAllowed({.input_is_terminal = ::isatty(STDIN_FILENO) == 1,
                                               .output_is_terminal = OutputIsTerminal(),
                                               .term = std::getenv("TERM"),
                                               .setting = std::getenv("KESTRYN_MOUSE")});
  // The terminal's look back: attributes reset, the cursor shown, and, where
  // a menu may have asked for them, no more mouse reports.
  std::string restore = std::string(term::kSgrReset) + std::string(term::kCursorShow);
  if (mouse_allowed) restore += term::kMouseOff;
  ConsoleSession session({.mode = TerminalControl::Mode::kRaw, .interrupt_exit = kExitInterrupted, .restore = restore});
  FdSink& output = session.output();
  Keyboard keys(session.input(), {.terminal = session.at_terminal(), .utf8 = session.utf8()});
  ScreenModel model;
  VideoServices video(model);
  TerminalRenderer renderer(output, session.utf8());
  if (auto size = session.terminal().Size()) renderer.SetTerminalSize(size->rows, size->cols);
  // Each render moves where an ending signal leaves the cursor.
  const auto render = [&] {
    renderer.Render(model);
    session.terminal().SetEndingPlacement(EndingPlacement(model, renderer.offset(), session.terminal().Size()));
  };
  // A stop leaves the cursor on the last row (the restore sequence shows it
  // and resets the attributes); a continue or a resize repaints every cell.
  MouseSwitch mouse(output);
  session.SetStopAndRepaint(
      [&] {
        renderer.Render(model);
        output.Write(term::CursorTo(ScreenModel::kRows, 1));
        output.Flush();
        mouse.Restored();
      },
      [&](bool) {
        if (auto size = session.terminal().Size())
          renderer.SetTerminalSize(size->rows, size->cols);
        else
          renderer.Invalidate();
        mouse.Sync();
        render();
        output.Flush();
      });
  // A child gets the model flushed and the cursor shown where the model has
  // it; after it, the renderer no longer knows what the terminal shows.
  session.SetChildHooks(
      [&] {
        renderer.Render(model);
        mouse.Restored();
      },
      [&] { renderer.ForgetShown(model); });
  if (mouse_allowed)
    keys.SetMouse({.reports = [&](bool on) { mouse.Want(on); },
                   .to_screen =
                       [&](MouseReport& m) {
                         m.row += renderer.offset();
                         return renderer.showing();
                       }});
  ScreenTeletype teletype(video);
  FileSystem files;
  keys.SetBeforeWait([&] {
    mouse.Sync();
    render();
    output.Flush();
  });
  const int code = CatchExit([&] {
    InOut io(keys, teletype, files);
    io.SetScreenCp437(true);
    ScreenIo screen{io, keys, model, video, session.hand_off()};
    return program(screen);
  });
  renderer.Finish(model);
  return code;
}

}  // namespace kestryn
