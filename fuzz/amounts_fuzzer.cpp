// The payroll's amounts: the typed-amount reader, the cutting to cents, the
// whole-number rounding and the amount printer, each against a plain model
// of its rules.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "payroll/amounts.h"

namespace {

std::optional<float> Parse(std::string_view text) { return kestryn::ParseAmount(text); }
float Cut(float x) { return kestryn::CutToCents(x); }
std::int32_t Entier(float x) { return kestryn::entier(x); }
std::string Format(float x, unsigned width, unsigned decimals) { return kestryn::FormatAmount(x, width, decimals); }

using kestryn::fuzz::Bytes;
using kestryn::fuzz::Check;
using kestryn::fuzz::Escaped;
using kestryn::fuzz::Fail;

std::string Show(float x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(x));
  return buf;
}

// --- Models.

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of text, built in a 64-bit real digit by digit:
// sign, whole digits, point and fraction digits, capital E and exponent.
std::optional<float> ParseModel(std::string_view t) {
  std::size_t i = 0;
  const bool minus = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i == t.size() || !Digit(t[i])) return std::nullopt;
  double value = 0;
  for (; i < t.size() && Digit(t[i]); ++i) value = value * 10 + (t[i] - '0');
  if (i < t.size() && t[i] == '.') {
    double f = 0, s = 1;
    for (++i; i < t.size() && Digit(t[i]); ++i) {
      f = f * 10 + (t[i] - '0');
      s *= 10;
    }
    value += f / s;
  }
  if (i < t.size() && t[i] == 'E') {
    ++i;
    const bool down = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    long n = 0;
    for (; i < t.size() && Digit(t[i]); ++i) n = std::min(n * 10 + (t[i] - '0'), 100000L);
    double p = 1;
    for (long k = 0; k < n && std::isfinite(p); ++k) p *= 10;
    if (value != 0) value = down ? value / p : value * p;
  }
  if (minus) value = -value;
  if (!std::isfinite(value)) return std::nullopt;
  // Rounded to the nearest single-precision real; past the largest one by
  // half a unit or more there is none.
  const double largest = FLT_MAX;
  const double half_unit = std::ldexp(1.0, 103);
  if (std::fabs(value) >= largest + half_unit) return std::nullopt;
  if (std::fabs(value) > largest) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}

void CheckParse(std::string_view text) {
  const std::optional<float> got = Parse(text);
  const std::optional<float> want = ParseModel(text);
  if (got.has_value() != want.has_value() || (got && !(*got == *want))) {
    Fail("typed amount read wrongly", "text \"" + Escaped(text) + "\"\n    got " + (got ? Show(*got) : "nothing") +
                                          ", want " + (want ? Show(*want) : "nothing"));
  }
}

// Within its limits (0.00 to under 655.36) x x 100 in single precision, cut
// to a whole cent count, over 100.
void CheckCut(float x) {
  const float got = Cut(x);
  if (!(x >= 0.0f && x < 655.36f)) return;
  volatile float hundred = 100.0f;
  const float c = x * hundred;
  const auto cents = static_cast<std::uint16_t>(c);
  const float want = static_cast<float>(cents) / hundred;
  if (!(got == want)) Fail("cut to cents wrongly", Show(x) + " gave " + Show(got) + ", want " + Show(want));
}

// The largest whole number not above x, wherever it fits a 32-bit count.
void CheckEntier(float x) {
  const std::int32_t got = Entier(x);
  if (!(std::fabs(x) < 2147483520.0f)) return;
  const auto want = static_cast<std::int32_t>(std::floor(static_cast<double>(x)));
  if (got != want) Fail("entier wrong", Show(x) + " gave " + std::to_string(got) + ", want " + std::to_string(want));
}

// The printed field: blanks, the sign right before the first digit (or the
// point), digits, the point and the decimals; as wide as asked unless the
// number needs more; its value x rounded to the decimals, up to the error of
// single-precision steps.
void CheckFormat(float x, unsigned width, unsigned decimals) {
  const std::string s = Format(x, width, decimals);
  const std::string where =
      "x=" + Show(x) + " width " + std::to_string(width) + " decimals " + std::to_string(decimals) + ": \"" + s + "\"";
  const unsigned field = std::max(width, decimals + 3);
  if (!std::isfinite(x)) {
    Check(s == std::string(field, '*'), "a number that is not finite not printed as asterisks", where);
    return;
  }
  Check(s.size() >= field, "amount field too narrow", where);
  // With no decimals, an amount under a half has no digit at all: the field
  // is blanks and the sign.
  const std::size_t first = std::min(s.find_first_of("0123456789."), s.size());
  Check(first > 0, "no room for the sign", where);
  const std::size_t i = first - 1;
  Check(s.find_first_not_of(' ') >= i, "not blanks before the sign", where);
  Check(s[i] == (x < 0.0f ? '-' : ' '), "wrong sign", where);
  const std::string number = s.substr(i + 1);
  const std::size_t point = decimals > 0 ? number.size() - decimals - 1 : number.size();
  Check(decimals == 0 || (point < number.size() && number[point] == '.'), "point not before the decimals", where);
  double value = 0;
  for (std::size_t k = 0; k < number.size(); ++k) {
    if (k == point) continue;
    Check(Digit(number[k]), "not a digit in the amount", where);
    value = value * 10 + (number[k] - '0');
  }
  value /= std::pow(10.0, decimals);
  // Wider than asked only for a number with more digits than the field has room for.
  if (s.size() > field) Check(number[0] != '0' && s.size() == number.size() + 1, "field widened without need", where);
  const double a = std::fabs(static_cast<double>(x));
  const double unit = std::pow(10.0, -static_cast<double>(decimals));
  const double tolerance = unit * 0.5 + a * 1e-5 + 1e-30;
  Check(std::fabs(value - a) <= tolerance, "printed amount is not the value", where);
}

float FloatOf(std::uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // A float from its bits, one near the payroll's values, and the text.
  const std::uint32_t bits = in.Word() | static_cast<std::uint32_t>(in.Word()) << 16;
  const float any = FloatOf(bits);
  const float cents =
      static_cast<float>(bits % 70000u) / 100.0f + static_cast<float>(static_cast<int>(bits >> 28) - 8) * 1e-3f;
  const unsigned width = static_cast<unsigned>(in.Int(0, 40));
  const unsigned decimals = static_cast<unsigned>(in.Int(0, 12));
  for (float x : {any, cents, -cents}) {
    CheckCut(x);
    CheckEntier(x);
    CheckFormat(x, width, decimals);
  }
  CheckParse(in.Rest());
  return 0;
}
