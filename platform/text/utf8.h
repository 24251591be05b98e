#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestryn::utf8 {

// UTF-8 by its strict rules: only the shortest form of a character, no
// surrogates, nothing past U+10FFFF.

// How many bytes follow a first byte (1 to 3); 0 for a byte that cannot
// start a character of several bytes (ASCII, a follower, C0, C1, F5..FF).
inline std::size_t Followers(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Whether b may stand at position i (1 to 3) of a character beginning lead.
inline bool FollowerFits(std::uint8_t lead, std::size_t i, std::uint8_t b) {
  if (i == 1) {
    if (lead == 0xE0) return b >= 0xA0 && b <= 0xBF;
    if (lead == 0xED) return b >= 0x80 && b <= 0x9F;
    if (lead == 0xF0) return b >= 0x90 && b <= 0xBF;
    if (lead == 0xF4) return b >= 0x80 && b <= 0x8F;
  }
  return b >= 0x80 && b <= 0xBF;
}

inline bool IsFollower(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the character of several bytes that starts at pos (2 to 4),
// or 0 when the bytes there are not one (cut short, or not UTF-8).
std::size_t CharLengthAt(std::string_view s, std::size_t pos);

// Where a text may be cut at or before limit (limit < s.size()) without
// cutting a character of several bytes in two: limit itself, unless a whole
// character stands across it; then that character's first byte.
std::size_t CutBefore(std::string_view s, std::size_t limit);

// How many characters a text holds, counting every byte that is not a
// follower (a byte on its own counts as one): the columns it takes on a
// terminal, wide characters aside.
std::size_t Characters(std::string_view s);

// The code point of a whole, valid character.
char32_t Decode(std::string_view bytes);

// The UTF-8 bytes of a character, appended to out.
void Append(char32_t u, std::string& out);

}  // namespace kestryn::utf8
