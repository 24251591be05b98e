#pragma once

// The double-line frame of a text window, in code page 437: the corners
// (top left, top right, bottom left, bottom right), the horizontal and the
// vertical line. Tests take them with `using namespace testing::frame;`.

#include <cstdint>

namespace kestryn::testing::frame {
inline constexpr std::uint8_t kTL = 201, kTR = 187, kBL = 200, kBR = 188, kH = 205, kV = 186;
}  // namespace kestryn::testing::frame
