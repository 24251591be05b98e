/*
 * Shows the banner and menu box, reads a single key and runs one conversion with the template of
 * the language that key stands for. The conversion's result becomes the exit code. A key that
 * stands for no language gets a message and ends the run, with no second try.
 */
#include "converters/scrivo2.h"

#include <array>
#include <string_view>

#include "banners/maker_banner.h"
#include "converters/convert_text.h"
#include "converters/languages.h"
#include "platform/console/in_out.h"

namespace kestryn {
namespace {

// These rows are only text: LanguageForKey decides which letters count, so a change to the
// language table has to be made here by hand too.
constexpr std::array<std::string_view, 15> kMenuBox{
    "**************************************************************",
    "*                          SCRIVO                            *",
    "*         Edwin K. Vorley's text - to - source code          *",
    "*                 Converter version 2.4                      *",
    "*          Enter choice of source code language below        *",
    "*         ------------------------------------------         *",
    "*         | m - Modula-2 source code               |         *",
    "*         | p - Pascal source code                 |         *",
    "*         | l - LISP source code                   |         *",
    "*         | c - C language source code             |         *",
    "*         | b - QUICKBASIC source code             |         *",
    "*         | g - GWBASIC source code                |         *",
    "*         | d - DOS batch file                     |         *",
    "*         ------------------------------------------         *",
    "**************************************************************",
};

constexpr std::string_view kPrompt = "  Choice of source code language -->";

}  // namespace

int RunScrivo2(InOut& io) {
  ShowShortBanner(io);
  for (std::string_view row : kMenuBox) {
    io.WriteString(row);
    io.WriteLn();
  }
  io.WriteString(kPrompt);
  int key = io.ReadKey();
  // Echoed before the lookup, so an invalid key shows on the screen as well.
  io.WriteChar(static_cast<unsigned char>(key));
  io.WriteLn();
  // Case matters here: 'm' finds Modula-2, 'M' falls through to the message.
  if (auto language = LanguageForKey(key)) return ExitCodeFor(ConvertText(io, TemplateFor(*language)));
  // The echo's line has already ended, so this leaves one empty line above the message.
  io.WriteLn();
  io.WriteString("Invalid choice");
  io.WriteLn();
  return kExitNormal;
}

}  // namespace kestryn
