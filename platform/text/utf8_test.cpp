#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace kestryn {
namespace {

// The strict rules: the shortest form only, no surrogates, nothing past
// U+10FFFF, and a character cut short is none.
TEST(Utf8, CharLengthAtTakesOnlyWholeValidCharacters) {
  const struct {
    std::string bytes;
    std::size_t length;
  } cases[] = {
      {"a", 0},
      {"\xc3\xa9", 2},
      {"\xe2\x82\xac", 3},
      {"\xf0\x9f\x98\x80", 4},
      {"\xc3", 0},              // cut short
      {"\xc0\xaf", 0},          // overlong
      {"\xe0\x80\xaf", 0},      // overlong
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"\x82", 0},  // a follower alone
      {"\xc3x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::CharLengthAt(c.bytes, 0), c.length) << ::testing::PrintToString(c.bytes);
}

// A cut falls before a character that would stand across it, never inside.
TEST(Utf8, CutBeforeKeepsCharactersWhole) {
  const std::string text =
      "ab\xe2\x82\xac"
      "cd";  // a, b, the euro sign, c, d
  EXPECT_EQ(utf8::CutBefore(text, 1), 1u);
  EXPECT_EQ(utf8::CutBefore(text, 2), 2u);
  EXPECT_EQ(utf8::CutBefore(text, 3), 2u);
  EXPECT_EQ(utf8::CutBefore(text, 4), 2u);
  EXPECT_EQ(utf8::CutBefore(text, 5), 5u);
  // Bytes that are not UTF-8 may be cut anywhere.
  EXPECT_EQ(utf8::CutBefore("a\x82\x82\x82"
                            "b",
                            2),
            2u);
  EXPECT_EQ(utf8::Characters(text), 5u);
}

TEST(Utf8, AppendAndDecodeAreInverse) {
  for (char32_t u : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}) {
    std::string bytes;
    utf8::Append(u, bytes);
    EXPECT_EQ(utf8::CharLengthAt(bytes, 0), bytes.size() == 1 ? 0u : bytes.size());
    EXPECT_EQ(utf8::Decode(bytes), u);
  }
}

}  // namespace
}  // namespace kestryn
