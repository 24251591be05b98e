#include "converters/scrivo3.h"

#include "converters/convert_text.h"
#include "converters/source_templates.h"
#include "platform/console/in_out.h"
#include "windows/pull_down_menu.h"
#include "windows/text_windows.h"

namespace kestryn {
namespace {

constexpr std::array<std::string_view, 6> kTitleBox{
    "**************************************************************",
    "*                          SCRIVO                            *",
    "*         Edwin K. Vorley's text - to - source code          *",
    "*                 Converter version 3.1                      *",
    "*          Enter choice of source code language below        *",
    "**************************************************************",
};

// Menu item k (from 1) is the language at k - 1 of the table, whose
// labels the menu shows (scrivo3.h checks it); LISP comes before C here.

}  // namespace

int RunScrivo3(ScreenIo& screen) {
  InOut& io = screen.io;
  io.ClearScreen();
  for (std::string_view row : kTitleBox) {
    io.WriteString(row);
    io.WriteLn();
  }
  MenuChoice choice;
  {
    TextWindows windows(screen.video, &io);
    choice = PullDownMenu(windows, screen.keys, kScrivo3MenuRow, kScrivo3MenuColumn, kScrivo3Menu, 0, true);
  }
  if (choice.kind == MenuChoice::kItem) {
    io.ClearScreen();
    return ExitCodeFor(ConvertText(io, TemplateFor(kLanguages[choice.item - 1].language)));
  }
  // Esc: nothing to convert.
  io.WriteLn();
  io.WriteString("Invalid choice");
  io.WriteLn();
  return kExitNormal;
}

}  // namespace kestryn
