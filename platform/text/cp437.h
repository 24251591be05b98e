#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestryn {

// Code page 437, the PC's character set, and Unicode.

// The Unicode character shown for a code page 437 byte (all 256 codes).
char32_t Cp437ToUnicode(std::uint8_t ch);
// The same as UTF-8 bytes appended to out.
void AppendCp437AsUtf8(std::uint8_t ch, std::string& out);
// The code page 437 code whose glyph is u (a blank is 32), or nothing where
// the code page has no such character.
std::optional<std::uint8_t> UnicodeToCp437(char32_t u);

}  // namespace kestryn
