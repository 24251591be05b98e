// The text windows, the pull-down menu and the terminal renderer driven by
// random operations. After every step the terminal the renderer has drawn
// (a small emulator fed its bytes) must show the screen model, and a window
// closed after a life of its own must give back the screen it covered.
//
// The input is read as operations and their arguments; the menu's keys come
// from the same bytes, 0xFF being a pause in typing.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/testing/terminal_emulator.h"

// --- The code under test.
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen_console.h"
#include "platform/posix/file_system.h"
#include "platform/screen/screen_model.h"
#include "platform/screen/screen_renderer.h"
#include "platform/testing/doubles.h"
#include "platform/text/byte_streams.h"
#include "platform/text/program_exit.h"
#include "windows/pull_down_menu.h"
#include "windows/text_windows.h"

namespace {

using kestryn::Cell;
using kestryn::ScreenModel;
using kestryn::WindowHandle;
using kestryn::fuzz::Bytes;
using kestryn::fuzz::Check;
using kestryn::fuzz::Fail;

// Keys taken from the fuzzer's bytes as the operations need them.
class KeysFromInput final : public kestryn::ByteSource {
 public:
  explicit KeysFromInput(Bytes& in) : in_(in) {}
  int Read(int timeout_ms) override {
    if (in_.empty()) return kEnd;
    const std::uint8_t b = in_.Byte();
    if (b == 0xFF) return timeout_ms >= 0 ? kTimeout : Read(timeout_ms);
    return b;
  }

 private:
  Bytes& in_;
};

// The screen chain of a screen program, in-process: model, video services,
// renderer into an emulated terminal, keyboard, console, windows.
struct Screen {
  explicit Screen(Bytes& in, bool terminal_keys)
      : source(in),
        keys(source, {.terminal = terminal_keys}),
        video(model),
        renderer(sink),
        teletype(video),
        io(keys, teletype, files),
        windows(video, &io) {
    keys.SetBeforeWait([this] { Draw("before a wait for a key"); });
  }

  // The renderer's update into the terminal, which must then show the model.
  void Draw(const char* when) {
    const std::string bytes = renderer.Update(model);
    if (std::string e = terminal.Feed(bytes); !e.empty()) Fail("the renderer sent what a terminal cannot take", e);
    if (std::string e = terminal.Differences(model); !e.empty())
      Fail(std::string("terminal differs from the model ") + when, e);
  }

  KeysFromInput source;
  kestryn::Keyboard keys;
  ScreenModel model;
  kestryn::VideoServices video;
  kestryn::StringSink sink;
  kestryn::TerminalRenderer renderer;
  kestryn::ScreenTeletype teletype;
  kestryn::FileSystem files;
  kestryn::InOut io;
  kestryn::TextWindows windows;
  kestryn::testing::TerminalEmulator terminal;
};

// --- The run.

// An open window as the run knows it: the screen before it opened, and
// whether closing it must bring that screen back. It must when, since the
// last time no window was open, everything stayed inside windows: closing
// rebuilds the screen from what the windows below saved, which a raise, a
// clear or a write past the windows leaves out of date.
struct Opened {
  std::unique_ptr<ScreenModel> beneath;
  bool clean = true;
};

std::string FirstDifference(const ScreenModel& got, const ScreenModel& want) {
  for (int r = 0; r < ScreenModel::kRows; ++r)
    for (int c = 0; c < ScreenModel::kCols; ++c)
      if (!(got.at(r, c) == want.at(r, c))) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " has " + std::to_string(got.at(r, c).ch) + "/" +
               std::to_string(got.at(r, c).attr) + ", it had " + std::to_string(want.at(r, c).ch) + "/" +
               std::to_string(want.at(r, c).attr);
      }
  return "the cells are the same";
}

std::string MenuText(Bytes& in) {
  std::string menu = in.Take(in.Int(0, 12));  // the title
  for (int items = in.Int(0, 21); items > 0; --items) menu += "|" + in.Take(in.Int(0, 14));
  return menu;
}

void Run(Bytes& in, Screen& s) {
  std::vector<Opened> opened;
  std::vector<WindowHandle> handles;
  bool disturbed = false;
  auto dirty = [&] {
    disturbed = true;
    for (Opened& o : opened) o.clean = false;
  };
  auto sync = [&] {
    // A menu left open is a window of the stack too.
    while (static_cast<int>(opened.size()) < s.windows.open_count()) opened.push_back({nullptr, false});
    while (static_cast<int>(opened.size()) > s.windows.open_count()) opened.pop_back();
  };
  static const bool trace = std::getenv("KESTRYN_FUZZ_TRACE") != nullptr;
  for (int step = 0; step < 200 && !in.empty(); ++step) {
    const int op = in.Int(0, 13);
    if (trace) std::fprintf(stderr, "step %d: operation %d, %d windows open\n", step, op, s.windows.open_count());
    // The window writer and PutCell write at the hardware cursor: with the
    // cursor outside the output area (parked, or put back by a close) the
    // first character lands outside the window.
    if ((op == 4 || op == 6) && s.windows.open_count() > 0) {
      const kestryn::Rect a = s.windows.output_area();
      const int row = s.video.CursorRow(), col = s.video.CursorCol();
      if (row < a.top || row > a.bottom || col < a.left || col > a.right) dirty();
    }
    switch (op) {
      case 0: {
        // A framed window has room inside its frame (no program opens one
        // without; a smaller one has no output area to keep writes in).
        const bool framed = in.Byte() & 1;
        const int top = in.Int(-1, 25), left = in.Int(-1, 80);
        const int bottom = top + in.Int(framed ? 2 : 0, 25), right = left + in.Int(framed ? 2 : 0, 80);
        const std::string title = in.Take(in.Int(0, 20));
        if (trace)
          std::fprintf(stderr, "  window %d,%d to %d,%d%s\n", top, left, bottom, right, framed ? " framed" : "");
        auto before = std::make_unique<ScreenModel>(s.model);
        handles.push_back(s.windows.OpenTextWindow(top, left, bottom, right, framed, title));
        opened.push_back({std::move(before), !disturbed});
        break;
      }
      case 1: {
        const bool had = s.windows.open_count() > 0;
        s.windows.CloseTextWindow();
        if (had) {
          Opened o = std::move(opened.back());
          opened.pop_back();
          if (o.clean && o.beneath && !s.model.SameCells(*o.beneath)) {
            Fail("closing a window did not give back the screen beneath it", FirstDifference(s.model, *o.beneath));
          }
        }
        break;
      }
      case 2:
        if (!handles.empty()) {
          const WindowHandle h = handles[in.Int(0, static_cast<int>(handles.size()) - 1)];
          s.windows.RaiseTextWindow(h, in.Byte() & 1);
          dirty();
        }
        break;
      case 3: s.windows.SetWindowCursor(in.Int(-2, 26), in.Int(-2, 81)); break;
      case 4: s.windows.PutCell(in.Byte(), in.Byte()); break;
      case 5: s.windows.ParkCursor(); break;
      case 6: {
        const std::string text = in.Take(in.Int(0, 100));
        if (trace) std::fprintf(stderr, "  text \"%s\"\n", kestryn::fuzz::Escaped(text).c_str());
        s.io.WriteString(text);
        break;
      }
      case 7:
        s.io.ClearScreen();  // the whole screen, window or not
        dirty();
        break;
      case 8:
      case 9: {
        const int row = in.Int(-1, 25), column = in.Int(-1, 80);
        const std::string menu = MenuText(in);
        const unsigned width = static_cast<unsigned>(in.Int(0, 90));
        const bool close_always = in.Byte() & 1;
        const bool side_keys = in.Byte() & 1;
        const int open_before = s.windows.open_count();
        const kestryn::MenuChoice choice =
            kestryn::PullDownMenuArrows(s.windows, s.keys, row, column, menu, width, close_always, side_keys);
        // The items are the fields after the title, up to the first NUL.
        const std::string_view fields = std::string_view(menu).substr(0, menu.find('\0'));
        const auto items = static_cast<unsigned>(std::ranges::count(fields, '|'));
        const std::string got = "kind " + std::to_string(choice.kind) + ", item " + std::to_string(choice.item) +
                                " of " + std::to_string(items);
        switch (choice.kind) {
          case kestryn::MenuChoice::kItem:
            Check(choice.item >= 1 && choice.item <= items, "the menu gave an item it does not have", got);
            break;
          case kestryn::MenuChoice::kLeft:
          case kestryn::MenuChoice::kRight:
            Check(side_keys, "the menu ended by a side key without side keys", got);
            [[fallthrough]];
          case kestryn::MenuChoice::kEscape:
            Check(choice.item == 0, "the menu gave an item with no choice", got);
            break;
        }
        // Only a chosen item's box stays, and only without close always.
        const bool stays = choice.kind == kestryn::MenuChoice::kItem && !close_always;
        Check(s.windows.open_count() == open_before + (stays ? 1 : 0), "the menu left the wrong windows open", got);
        sync();
        break;
      }
      case 10:
        s.video.ScrollUp(in.Int(0, 30), in.Byte(), in.Int(-2, 26), in.Int(-2, 81), in.Int(-2, 26), in.Int(-2, 81));
        dirty();
        break;
      case 11:
        s.video.SetCursor(in.Int(-2, 26), in.Int(-2, 81));
        s.video.WriteCharAttr(in.Byte(), in.Byte(), in.Int(0, 2100));
        dirty();
        break;
      case 12: s.renderer.Invalidate(); break;
      default: s.model.Bell(); break;
    }
    s.Draw("after a step");
    if (s.windows.open_count() == 0) disturbed = false;
    if (s.windows.open_count() == 0) {
      Check(&s.io.screen_writer() == &s.teletype, "with every window closed the console does not write to the screen");
    } else {
      Check(&s.io.screen_writer() == &s.windows.writer(), "with a window open the console does not write into it");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const bool terminal_keys = in.Byte() & 1;
  Screen s(in, terminal_keys);
  try {
    Run(in, s);
  } catch (const kestryn::ProgramExit& e) {
    // The range error (1) or the keys running out (6) end the program.
    Check(e.code == 1 || e.code == 6, "the program ended with an unexpected code", std::to_string(e.code));
  }
  s.Draw("at the end");
  return 0;
}
