#include "payroll/amounts.h"

#include <cmath>

#include "payroll/single_precision.h"
#include "platform/console/in_out.h"

namespace kestryn {
namespace {

constexpr std::size_t kAmountLength = 33;
constexpr int kLargestExponent = 400;  // past any double: the value is then 0 or too large

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The nearest single-precision real, or nothing when there is none.
std::optional<float> ToFloat(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // Half a unit in the last place above the largest float still rounds to it.
  const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
  // Exactly at the limit the tie would round to even, which is past the largest float, so the
  // limit itself is refused.
  if (std::fabs(v) >= limit) return std::nullopt;
  // Between the largest float and the limit a plain cast would be undefined, so the result is
  // picked by hand.
  if (std::fabs(v) > static_cast<double>(FLT_MAX)) return v < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(v);
}

// The number at the start of text, and in end how far it reaches.
std::optional<float> ParseAmountAt(std::string_view text, std::size_t& end) {
  std::size_t i = 0;
  end = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;

  double value = 0.0;
  while (i < text.size() && IsDigit(text[i])) value = value * 10.0 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    double f = 0.0, s = 1.0;
    while (i < text.size() && IsDigit(text[i])) {
      f = f * 10.0 + (text[i++] - '0');
      s = s * 10.0;
    }
    value = value + f / s;
  }
  if (i < text.size() && text[i] == 'E') {
    ++i;
    bool down = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) down = text[i++] == '-';
    int n = 0;
    while (i < text.size() && IsDigit(text[i])) {
      n = std::min(n * 10 + (text[i++] - '0'), kLargestExponent);
    }
    if (value != 0.0) {
      double p = 1.0;
      for (int k = 0; k < n && std::isfinite(p); ++k) p = p * 10.0;
      value = down ? value / p : value * p;
    }
  }
  if (negative) value = -value;
  end = i;
  return ToFloat(value);
}

}  // namespace

std::optional<float> ParseAmount(std::string_view text) {
  std::size_t end = 0;
  return ParseAmountAt(text, end);
}

AmountEntry ReadAmount(InOut& io, float& x) {
  std::string word;
  io.ReadWord(word, kAmountLength);
  std::size_t end = 0;
  std::optional<float> v = ParseAmountAt(word, end);
  // Anything typed after the number (12,50, 1.5e2, 12x) is no amount: paying
  // 12.00 for a typed 12,50 would be a wrong figure in the report.
  if (v && end < word.size()) return AmountEntry::kNoNumber;
  if (v) {
    x = *v;
    return AmountEntry::kRead;
  }
  // A word that starts as a number and yields none has a value past the
  // largest single-precision real.
  const std::size_t first_digit = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  const bool number = first_digit < word.size() && IsDigit(word[first_digit]);
  return number ? AmountEntry::kTooLarge : AmountEntry::kNoNumber;
}

float CutToCents(float x) {
  const float c = x * 100.0f;
  // Written as a negated "less than" so that NaN, which fails every comparison, returns here
  // before the cast.
  if (!(std::fabs(c) < 2147483648.0f)) return x;    // already whole at that size (or not a number)
  const auto cents = static_cast<std::int32_t>(c);  // toward zero
  return static_cast<float>(cents) / 100.0f;
}

std::int32_t entier(float x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x < -2147483648.0f) return INT32_MIN;
  if (x >= 0.0f) return static_cast<std::int32_t>(x);
  const float magnitude = -x;
  const auto whole = static_cast<std::int64_t>(magnitude);
  // The cast drops the fraction toward zero, so a negative x with a fraction goes one further
  // down: -0.711 has whole 0 and gives -1, while -2.0 gives -2. The 64-bit count is needed because
  // the magnitude can be 2147483648.
  const std::int64_t result = static_cast<float>(whole) == magnitude ? -whole : -(whole + 1);
  return static_cast<std::int32_t>(std::max<std::int64_t>(result, INT32_MIN));
}

std::string FormatAmount(float x, unsigned width, unsigned decimals) {
  if (width < decimals + 3) width = decimals + 3;
  // Must come before the scaling loop, which would not end on infinity.
  if (!std::isfinite(x)) return std::string(width, '*');

  float a = std::fabs(x);
  float r = 0.5f;
  unsigned n = width;
  if (decimals > 0) {
    n = width - decimals - 1;
    for (unsigned d = 0; d < decimals; ++d) r = r * 0.1f;
  }
  // Rounding comes before the digits are counted, so a carry gets its own place: 0.995 with two
  // decimals becomes about 1.0, k is 1 and the text ends in 1.00.
  a = a + r;
  unsigned k = 0;
  while (a >= 1.0f) {
    ++k;
    a = a * 0.1f;
  }

  std::string out;
  if (n > k + 1) out.append(n - k - 1, ' ');
  // The sign is taken from x, not from the rounded digits, so -0.004 prints as -.00.
  out.push_back(x < 0.0f ? '-' : ' ');
  // Takes the next digit from the top of a. The loop above left a below 1, so a times 10 has one
  // whole digit, and removing it leaves a below 1 again.
  auto next_digit = [&a, &out] {
    a = a * 10.0f;
    const int digit = static_cast<int>(a);
    out.push_back(static_cast<char>('0' + digit));
    a = a - static_cast<float>(digit);
  };
  for (unsigned i = 0; i < k; ++i) next_digit();
  if (decimals > 0) {
    out.push_back('.');
    for (unsigned i = 0; i < decimals; ++i) next_digit();
  }
  return out;
}

void WriteAmount(InOut& io, float x, unsigned width, unsigned decimals) {
  io.WriteString(FormatAmount(x, width, decimals));
}

}  // namespace kestryn
