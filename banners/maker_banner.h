#pragma once

#include <array>
#include <string_view>

namespace kestryn {

class InOut;

// The maker's banner: rows of 68 columns framed in asterisks.
inline constexpr std::size_t kBannerWidth = 68;

extern const std::array<std::string_view, 16> kLongBannerRows;
extern const std::array<std::string_view, 10> kShortBannerRows;

// The 16 rows of the long form and one empty line, at the cursor.
void ShowLongBanner(InOut& io);
// The 10 rows of the short form and one empty line, at the cursor.
void ShowShortBanner(InOut& io);

}  // namespace kestryn
