#include "payroll/amounts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/testing/line_console.h"

namespace kestryn {
namespace {

// The accepted texts show where reading stops: "1.2.3" ends at the second point and "7E" has an
// exponent of 0. The refused ones either lack a digit at the start, after any sign, or are too
// large; too small a value is no failure and gives 0.
TEST(ParseAmount, TypedTexts) {
  const struct {
    std::string_view text;
    std::optional<float> value;
  } cases[] = {
      {"12.5", 12.5f},
      {"-3", -3.0f},
      {"+7.", 7.0f},
      {"1.5E2", 150.0f},
      {"2E-1", 0.2f},
      {"12x", 12.0f},
      {"3,5", 3.0f},
      {"1.5e2", 1.5f},  // a small e is not an exponent
      {"1.2.3", 1.2f},
      {"0.53", 0.53f},
      {"7E", 7.0f},
      {"7E+", 7.0f},
      {"007.250", 7.25f},
      {"1E38", 1e38f},
      {"3.4028235E38", FLT_MAX},
      {"1E-50", 0.0f},
      {"0E99999999999", 0.0f},
      {"123456789012345678901234567890123", 1.2345679e32f},
      {"", std::nullopt},
      {".5", std::nullopt},
      {"-", std::nullopt},
      {"+.5", std::nullopt},
      {"abc", std::nullopt},
      {"E5", std::nullopt},
      {"1E39", std::nullopt},  // too large for a single-precision real
      {"3.5E38", std::nullopt},
      {"1E400", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<float> got = ParseAmount(c.text);
    // An ASSERT, because the lines below read c.value, which must hold a number whenever got does.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "[" << c.text << "]";
    if (got) {
      EXPECT_EQ(*got, *c.value) << "[" << c.text << "]";
    }
  }
}

// Keys typed at an amount prompt, the echo, the amount and what it came to.
TEST(ReadAmount, TypedAtThePrompt) {
  using E = AmountEntry;
  const struct {
    std::vector<std::string> keys;
    std::string echo;
    float value;  // starting from 99
    AmountEntry entry;
  } cases[] = {
      {{"12.5\r"}, "12.5", 12.5f, E::kRead},
      {{"  \r\r-3 "}, "-3", -3.0f, E::kRead},      // blanks and Enter before the word are passed over
      {{"12\b3\r"}, "12\b \b3", 13.0f, E::kRead},  // Backspace
      {{"45\x7f"
        "6\r"},
       "45\b \b\b \b6",
       6.0f,
       E::kRead},                                                   // Delete erases the entry
      {{"12", "\x1b", "\r"}, "12\b \b\b \b", 99.0f, E::kNoNumber},  // Esc: no number, the old value stays
      {{"abc\r"}, "abc", 99.0f, E::kNoNumber},
      {{".5\r"}, ".5", 99.0f, E::kNoNumber},
      {{"-\r"}, "-", 99.0f, E::kNoNumber},
      {{"1E39\r"}, "1E39", 99.0f, E::kTooLarge},
      {{"-4E38\r"}, "-4E38", 99.0f, E::kTooLarge},
      {{"1E-50\r"}, "1E-50", 0.0f, E::kRead},  // too small is 0
      {{"+7.\r"}, "+7.", 7.0f, E::kRead},      // a point with no digits is part of the number
      {{"1.5E\r"}, "1.5E", 1.5f, E::kRead},    // and so is an exponent mark with none
      // Anything after the number refuses the entry: the old value stays.
      {{"12,50\r"}, "12,50", 99.0f, E::kNoNumber},
      {{"1.5e2\r"}, "1.5e2", 99.0f, E::kNoNumber},
      {{"12x\r"}, "12x", 99.0f, E::kNoNumber},
      {{"1.2.3\r"}, "1.2.3", 99.0f, E::kNoNumber},
      {{"12.5 x\r"}, "12.5", 12.5f, E::kRead},  // a blank ends the word; the rest is not read
      {{std::string(40, '1') + "\r"}, std::string(33, '1'), 1.1111111e32f, E::kRead},
  };
  for (const auto& c : cases) {
    testing::LineConsole console(c.keys);
    float x = 99.0f;
    EXPECT_EQ(ReadAmount(console.io(), x), c.entry) << c.keys[0];
    EXPECT_EQ(x, c.value) << c.keys[0];
    EXPECT_EQ(console.output(), c.echo) << c.keys[0];
  }
}

TEST(WriteAmount, WidthsAndValues) {
  // Below 1 no zero stands before the point. In the row with width 1 and two decimals the width is
  // first raised to 5, which gives a blank for the sign and then 2.50.
  const struct {
    float x;
    unsigned width, decimals;
    std::string_view text;
  } cases[] = {
      {45.0f, 10, 2, "     45.00"},
      {0.0f, 10, 2, "       .00"},
      {0.92f, 10, 2, "       .92"},
      {-1.0f, 10, 2, "     -1.00"},
      {1234.5f, 12, 2, "     1234.50"},
      {19.5f, 6, 2, " 19.50"},
      {5.5f, 6, 2, "  5.50"},
      {-0.5f, 6, 2, "  -.50"},
      {400.0f, 12, 2, "      400.00"},
      {64.0f, 11, 2, "      64.00"},
      {0.995f, 10, 2, "      1.00"},  // the half unit carries into the whole part
      {0.004f, 10, 2, "       .00"},
      {-0.004f, 10, 2, "      -.00"},
      {12345.0f, 6, 2, " 12345.00"},  // a longer number widens the field
      {3.14159f, 8, 3, "   3.142"},
      {7.6f, 5, 0, "    8"},
      {2.5f, 1, 2, " 2.50"},  // at least three places besides the decimals
      {2196.91f, 12, 2, "     2196.91"},
      {15999.99f, 12, 2, "    15999.99"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatAmount(c.x, c.width, c.decimals), c.text) << c.x << " width " << c.width;
  }
}

TEST(WriteAmount, NeverHangsOnWhatIsNotANumber) {
  EXPECT_EQ(FormatAmount(INFINITY, 10, 2), "**********");
  EXPECT_EQ(FormatAmount(-INFINITY, 6, 2), "******");
  EXPECT_EQ(FormatAmount(NAN, 6, 2), "******");
  // The largest float has 39 whole digits; the sign place, the point and two decimals add 4, so
  // the field of 12 widens to 43.
  EXPECT_EQ(FormatAmount(FLT_MAX, 12, 2).size(), 39u + 4u);
}

TEST(CutToCents, DownToWholeCents) {
  // Many typed amounts lie just below their decimal value as floats, so the cut can lose a cent:
  // 0.53 becomes 0.52. The value 3.0e9 would need 3.0e11 cents, past the 32-bit count, and comes
  // back unchanged.
  const struct {
    float x, cut;
  } cases[] = {
      {0.0f, 0.0f},       {5.94f, 5.94f},        {0.53f, 0.52f},  // 0.53 times 100 is 52.999996
      {12.946f, 12.94f},  {4.759f, 4.75f},       {1.05f, 1.04f},
      {24.8f, 24.80f},    {655.35f, 655.34f},    {655.36f, 655.36f},  // past a 16-bit count
      {803.09f, 803.09f}, {1234.567f, 1234.56f}, {-1.239f, -1.23f},   // toward zero
      {3.0e9f, 3.0e9f},                                               // beyond the count: already whole
  };
  for (const auto& c : cases) EXPECT_EQ(CutToCents(c.x), c.cut) << c.x;
}

TEST(Entier, LargestWholeNumberNotAbove) {
  // Negative values with a fraction move away from zero, so -40000.5 gives -40001. The values
  // around 32768 show that the count does not stop at 16 bits, and the last two that it stops at
  // the ends of 32.
  const struct {
    float x;
    std::int32_t n;
  } cases[] = {
      {45.432f, 45},       {5.94f, 5},          {-0.711f, -1},       {-2.0f, -2},          {0.0f, 0},
      {-0.0f, 0},          {0.999f, 0},         {32767.5f, 32767},   {40000.5f, 40000},    {-40000.5f, -40001},
      {-32768.0f, -32768}, {-32768.5f, -32769}, {3.0e9f, INT32_MAX}, {-3.0e9f, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(entier(c.x), c.n) << c.x;
}

}  // namespace
}  // namespace kestryn
