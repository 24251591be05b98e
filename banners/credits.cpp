/*
 * Keeps the credits banner as a table of ready-made rows and writes it to a character writer. The
 * frame, blank, lettering and notice rows are constants here, and kCreditsRows puts them in order,
 * using the blank row again wherever the layout needs space. RunCredits clears the screen and then
 * walks the table from top to bottom, so a change of layout is a change of data, not of code.
 */
#include "banners/credits.h"

#include "platform/text/char_writer.h"
#include "platform/text/marks.h"

namespace kestryn {
namespace {

constexpr std::string_view kFrame = "**********************************************************************";
constexpr std::string_view kBlank = "*                                                                    *";
// KESTRYN, lettered in columns 4 to 65.
constexpr std::string_view kArt1 = "*   _   _    _____     ____    _____    ____    __   __   _   _      *";
// A doubled backslash in the source is one column on the screen: this literal is written with 74
// characters and makes 70.
constexpr std::string_view kArt2 = "*  | | / /  | ____|   / ___|  |_   _|  |  _ \\   \\ \\ / /  | \\ | |     *";
constexpr std::string_view kArt3 = "*  | |/ /   |  _|     \\___ \\    | |    | |_| |   \\   /   |  \\| |     *";
constexpr std::string_view kArt4 = "*  | |\\ \\   | |___     ___| |   | |    |  _  /    | |    | |\\  |     *";
constexpr std::string_view kArt5 = "*  |_| \\_\\  |_____|   |____/    |_|    |_| \\_\\    |_|    |_| \\_|     *";
// Heading and first author from column 23, the joining sign in column 30,
// the second author from column 24.
constexpr std::string_view kHeading = "*                     Software written by                            *";
constexpr std::string_view kFirst = "*                     Edwin K. Vorley                                *";
constexpr std::string_view kJoin = "*                            &                                       *";
constexpr std::string_view kSecond = "*                      Mara L. Vorley                                *";

}  // namespace

// The place in the list is the row on the screen, counted from 0 here: the heading is entry 9 and
// so row 10. The array's size is fixed, so a row left out would still compile and leave an empty
// view at the end.
const std::array<std::string_view, 21> kCreditsRows{
    kFrame, kBlank, kArt1, kArt2,  kArt3,   kArt4,  kArt5,  kBlank, kBlank, kHeading, kBlank,
    kFirst, kBlank, kJoin, kBlank, kSecond, kBlank, kBlank, kBlank, kBlank, kFrame,
};

int RunCredits(CharWriter& screen) {
  screen.ClearScreen();
  for (std::string_view row : kCreditsRows) {
    for (char c : row) screen.PutChar(static_cast<unsigned char>(c));
    // The row end is a single mark character, which the writer turns into its own line end; the
    // rows themselves hold none.
    screen.PutChar(kLineEnd);
  }
  return 0;
}

}  // namespace kestryn
