#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestryn {

class InOut;

// Money amounts, wages and hours are single-precision reals, and every step
// on them is one single-precision operation: the printed cents depend on it.

// The amount written at the start of text: an optional sign, digits, an
// optional point and digits, an optional capital E with an optional sign and
// digits. What follows the number is ignored. Nothing when the text does not
// start with a number or the value does not fit a single-precision real.
std::optional<float> ParseAmount(std::string_view text);

// What a typed amount came to: a number, no number at all (letters, a word
// given up with Esc), or a number too large for a single-precision real.
enum class AmountEntry { kRead, kNoNumber, kTooLarge };

// Reads one typed word (33 characters at most) and sets x to the amount in
// it; x keeps its value when the word yields no number or holds anything
// after the number (a comma, a small e, a letter), and the result says why.
AmountEntry ReadAmount(InOut& io, float& x);

// x cut down (toward zero) to whole cents, through a 32-bit cent count.
float CutToCents(float x);

// The largest whole number not above x, through a 32-bit count; values past
// the count's range give its nearest end.
std::int32_t entier(float x);

// x in a field of width characters with the given number of decimals,
// rounded half up on its magnitude; a longer number widens the field. Not
// finite, it fills the field with asterisks.
std::string FormatAmount(float x, unsigned width, unsigned decimals);
void WriteAmount(InOut& io, float x, unsigned width, unsigned decimals);

}  // namespace kestryn
