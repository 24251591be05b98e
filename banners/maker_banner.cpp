/*
 * Keeps the maker's banner in a long and a short form and writes either at the cursor. Both tables
 * are put together from the same row constants, so the lettering and the title cannot differ
 * between them. The two public functions only choose a table; ShowRows does the writing for both.
 */
#include "banners/maker_banner.h"
#include "platform/console/in_out.h"

namespace kestryn {
namespace {

constexpr std::string_view kBorder = "********************************************************************";
constexpr std::string_view kBlank = "*                                                                  *";
constexpr std::string_view kTitle = "*                    COMPUTER SOFTWARE PRODUCTS                    *";
// The five lettering rows stand in both forms; a change here shows in each. They must stay 68
// columns wide, or the right side of the frame breaks.
constexpr std::string_view kArt1 = "*   _   ___   ______   ______   ______   _____    _    _   _    _  *";
constexpr std::string_view kArt2 = "*  | | |  _| |  ____| |  ____| |_    _| |  _  |  | |  | | | |_ | | *";
constexpr std::string_view kArt3 = "*  | |_|_|   | |__    | |____    |  |   | |_| |  | |__| | |  _|| | *";
constexpr std::string_view kArt4 = "*  |   _|_   |  __|_  |____  |   |  |   |  _  |_ |___  _| | | |_ | *";
constexpr std::string_view kArt5 = "*  |_|  |__| |______| |______|   |__|   |_| |__|    |__|  |_|  |_| *";
constexpr std::string_view kCredit = "*                               By                                 *";
constexpr std::string_view kAuthors = "*                 Edwin K. Vorley & Mara L. Vorley                 *";

}  // namespace

const std::array<std::string_view, 16> kLongBannerRows{
    kBorder, kBlank, kArt1,  kArt2,   kArt3,  kArt4,    kArt5,  kBlank,
    kBlank,  kTitle, kBlank, kCredit, kBlank, kAuthors, kBlank, kBorder,
};

// The long form without the credit, the authors and the blank rows around them: the title stands
// directly on the bottom border.
const std::array<std::string_view, 10> kShortBannerRows{
    kBorder, kBlank, kArt1, kArt2, kArt3, kArt4, kArt5, kBlank, kTitle, kBorder,
};

namespace {
// N is deduced from the table, so one loop serves both the 16 rows and the 10.
template <std::size_t N>
void ShowRows(InOut& io, const std::array<std::string_view, N>& rows) {
  for (std::string_view row : rows) {
    io.WriteString(row);
    io.WriteLn();
  }
  // The last row has already ended its line, so this makes an empty line under the banner: the
  // short form sends 11 line ends for 10 rows.
  io.WriteLn();
}
}  // namespace

void ShowLongBanner(InOut& io) { ShowRows(io, kLongBannerRows); }
void ShowShortBanner(InOut& io) { ShowRows(io, kShortBannerRows); }

}  // namespace kestryn
