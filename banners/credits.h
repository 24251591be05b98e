#pragma once

#include <array>
#include <string_view>

namespace kestryn {

class CharWriter;

// The credits banner: 21 rows of 70 columns framed in asterisks.
inline constexpr std::size_t kCreditsWidth = 70;
extern const std::array<std::string_view, 21> kCreditsRows;

// Clears the screen and writes the banner, each row ending the line. Gives
// the exit code, 0.
int RunCredits(CharWriter& screen);

}  // namespace kestryn
