#pragma once

#include <array>
#include <string_view>

#include "converters/languages.h"
#include "platform/console/screen_console.h"

namespace kestryn {

// The pull-down-menu converter: title box, the language menu, one conversion.
int RunScrivo3(ScreenIo& screen);

inline constexpr std::string_view kScrivo3Menu =
    "Language choice|Modula-2|Pascal|Lisp|C|QuickBasic|GW Basic|DOS batch file";
static_assert(MenuItemsAreTheLanguages(kScrivo3Menu), "the menu offers the languages of the table, in order");
inline constexpr int kScrivo3MenuRow = 11;
inline constexpr int kScrivo3MenuColumn = 26;

}  // namespace kestryn
