/*
 * Draws a title box, lets a pull-down menu set a language number, then clears the screen and runs
 * one conversion with that language's template. Leaving the menu without a choice gives "Invalid
 * choice" under the title and a normal exit.
 */
#include "converters/scrivo3.h"

#include "converters/convert_text.h"
#include "converters/source_templates.h"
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

// Menu item k (from 1) is the language at k - 1; LISP comes before C here.
constexpr std::array<Language, 7> kChoices{
    Language::kModula2,    Language::kPascal,  Language::kLisp,  Language::kC,
    Language::kQuickBasic, Language::kGwBasic, Language::kBatch,
};

}  // namespace

int RunScrivo3(ScreenIo& screen) {
  InOut& io = screen.io;
  io.ClearScreen();
  for (std::string_view row : kTitleBox) {
    io.WriteString(row);
    io.WriteLn();
  }
  // Zero means no language, so the range check below fails unless the menu sets an item number.
  unsigned choice = 0;
  {
    // The inner block destroys windows before anything more is written through io.
    TextWindows windows(screen.video, &io);
    PullDownMenu(windows, screen.keys, kScrivo3MenuRow, kScrivo3MenuColumn, kScrivo3Menu, 0, true, choice);
  }
  // The lower bound matters because choice is unsigned: 0 - 1 would wrap to a huge index. Item 3,
  // Lisp, reads kChoices[2].
  if (choice >= 1 && choice <= kChoices.size()) {
    io.ClearScreen();
    return ExitCodeFor(ConvertText(io, TemplateFor(kChoices[choice - 1])));
  }
  io.WriteLn();
  io.WriteString("Invalid choice");
  io.WriteLn();
  return kExitNormal;
}

}  // namespace kestryn
