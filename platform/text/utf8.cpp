/*
 * Measures, cuts, decodes and encodes UTF-8 text. CharLengthAt applies the byte rules of the
 * header, and CutBefore relies on it to tell whether a character crosses a cut. Characters and
 * Decode do not validate their input.
 */
#include "platform/text/utf8.h"

namespace kestryn::utf8 {

std::size_t CharLengthAt(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(s[pos]);
  const std::size_t followers = Followers(lead);
  // The lead and its followers must all be there: E2 with only one byte after it gives 2 <= 2, so
  // 0.
  if (followers == 0 || s.size() - pos <= followers) return 0;
  for (std::size_t i = 1; i <= followers; ++i)
    if (!FollowerFits(lead, i, static_cast<std::uint8_t>(s[pos + i]))) return 0;
  return followers + 1;
}

std::size_t CutBefore(std::string_view s, std::size_t limit) {
  // A character across the cut begins at most three bytes before it.
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const std::size_t start = limit - back;
    const auto b = static_cast<std::uint8_t>(s[start]);
    if (!IsFollower(b)) {
      const std::size_t len = CharLengthAt(s, start);
      // For 63 61 66 C3 A8 and limit 4, the lead at 3 has length 2 > 1, so the cut moves to 3;
      // with limit 5 it stays.
      return len > back ? start : limit;
    }
  }
  return limit;
}

std::size_t Characters(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!IsFollower(static_cast<std::uint8_t>(c))) ++n;
  return n;
}

char32_t Decode(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (bytes.size() == 1) return lead;
  // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
  // gives 2, then 0x82, then 0x20AC.
  char32_t u = lead & (0x7F >> bytes.size());
  for (std::size_t i = 1; i < bytes.size(); ++i) u = (u << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3F);
  return u;
}

void Append(char32_t u, std::string& out) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

}  // namespace kestryn::utf8
