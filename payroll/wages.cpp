/*
 * Asks the lost-time questions at the console, works out gross pay, withholding and payout in
 * single precision, and writes either a report or one line of refusal. CalculateLostTime drives
 * it: the answers go into a PayrollFigures, EntryRefusalFor judges the two typed amounts,
 * ComputeLostTime fills in the figures, RefusalFor checks them, and PrintPayrollReport only prints
 * what is already there. The PayrollFigures belongs to the caller and is reused, so an answer that
 * is not renewed still counts in the next calculation.
 */
#include "payroll/wages.h"

#include <cmath>
#include <string>

#include "payroll/amounts.h"
#include "payroll/single_precision.h"
#include "platform/console/in_out.h"

namespace kestryn {
namespace {

constexpr float kLowestWage = -50.00f;
// Exactly 14 hours falls on either side, depending on the comparison: weekly for the federal base
// and allowance and for county n, daily for county y and for the closing line of the report.
constexpr float kHoursBoundary = 14.0f;
constexpr float kAllowanceDaily = 9.42f;
constexpr float kAllowanceWeekly = 47.12f;
constexpr float kBaseSingleDaily = 9.90f;
constexpr float kBaseSingleWeekly = 50.00f;
constexpr float kBaseMarriedDaily = 24.40f;
constexpr float kBaseMarriedWeekly = 122.00f;
constexpr float kFederalRate = 0.15f;
constexpr float kSmallestTaxedGross = 23.80f;
constexpr float kSocialSecurityRate = 0.062f;
constexpr float kMedicareRate = 0.0145f;
constexpr float kIndianaRate = 0.034f;
constexpr float kExemptionDaily = 2.74f;
constexpr float kExemptionWeekly = 19.23f;
constexpr float kCountyRateRandolph = 0.0125f;
constexpr float kCountyRateOther = 0.005f;
constexpr float kWideReportFrom = 161.00f;

constexpr const char* kPromptWage = "Hourly wage ------------------------>";
constexpr const char* kPromptHours = "Number of hours -------------------->";
constexpr const char* kPromptStatus = "Single or Married (s/m) ------------>";
constexpr const char* kPromptAllowances = "Number of witholding allowances  --->";
constexpr const char* kPromptIndiana = "Resident of Indiana (y/n) ---------->";
constexpr const char* kPromptCounty = "Resident of Randolph County (y/n) -->";
// Each refusal names its cause and fits in 79 columns.
constexpr const char* kTooLarge = "Pay or deductions of 16000.00 or more cannot be printed: calculation refused";
constexpr const char* kGrossBelowZero = "Gross pay below 0.00 (a negative wage or hours): calculation refused";
// An amount typed that gives no number refuses the calculation rather than
// let it run on the amount of the last one; index: AmountEntry.
constexpr const char* kWageRefusals[] = {nullptr, "Hourly wage not a number: calculation refused",
                                         "Hourly wage too large a number: calculation refused"};
// Null at kRead is what EntryRefusalFor returns when both amounts were read. A new AmountEntry
// value needs an entry in both tables.
constexpr const char* kHoursRefusals[] = {nullptr, "Number of hours not a number: calculation refused",
                                          "Number of hours too large a number: calculation refused"};

// The key comes back as typed, with no change of case, and the callers compare with small letters.
// Ending the line is left to the caller.
unsigned char AskKey(InOut& io, const char* prompt) {
  io.WriteString(prompt);
  const auto key = static_cast<unsigned char>(io.ReadKey());
  io.WriteChar(key);
  return key;
}

// The limit itself is out of range: 15999.60 passes and 16000.00 does not. NaN and the infinities
// fail too.
bool InRange(float x) { return std::isfinite(x) && std::fabs(x) < kLargestAmount; }

// Exemptions or allowances larger than the pay leave nothing to tax: a base
// or a withholding below 0.00 withholds nothing, rather than a negative
// amount that would raise the payout.
float NotBelowZero(float amount) { return amount < 0.0f ? 0.0f : amount; }

}  // namespace

// For 10.00 an hour, 40 hours, s, one allowance, y and y: gross 400.00, taxable 400.00 - 47.12 -
// 50.00 = 302.88, federal 45.43 cut to 45.00. The state base is 400.00 - 19.23 = 380.77, giving
// state 12.94 and county 4.75.
void ComputeLostTime(PayrollFigures& f) {
  // Some paths below set none of these, such as a small gross with no county key, and would
  // otherwise keep the amounts of the last calculation.
  f.federal = f.social_security = f.medicare = f.state = f.county_tax = 0.0f;
  f.gross = f.hourly_wage * f.hours;
  // Any key but a small s takes the married bases.
  const bool single = f.status_key == 's';
  const float daily_base = single ? kBaseSingleDaily : kBaseMarriedDaily;
  const float weekly_base = single ? kBaseSingleWeekly : kBaseMarriedWeekly;
  const float allowance_value = f.hours < kHoursBoundary ? kAllowanceDaily : kAllowanceWeekly;
  const float allowances = static_cast<float>(f.allowances);

  if (!(f.gross < kSmallestTaxedGross)) {
    const float base = f.hours < kHoursBoundary ? daily_base : weekly_base;
    // May go below zero: 240.00 for 20 hours, married, nine allowances, gives 240.00 - 424.08 -
    // 122.00 = -306.08. The federal amount is brought up to zero further down.
    const float taxable = (f.gross - allowances * allowance_value) - base;
    f.federal = taxable * kFederalRate;
    f.social_security = f.gross * kSocialSecurityRate;
    f.medicare = f.gross * kMedicareRate;
    // This tax on the whole gross lasts only when the county key is neither y nor n; both county
    // branches replace it.
    f.state = f.gross * kIndianaRate;
  }

  // The two county answers take the exempt amount at exactly 14 hours from
  // opposite periods.
  if (f.county_key == 'y') {
    // At 14 hours, 168.00 gross and two allowances leave 168.00 - 5.48 = 162.52.
    const float exemption = f.hours > kHoursBoundary ? kExemptionWeekly : kExemptionDaily;
    const float state_base = NotBelowZero(f.gross - allowances * exemption);
    f.state = state_base * kIndianaRate;
    f.county_tax = state_base * kCountyRateRandolph;
  } else if (f.county_key == 'n') {
    // The same case here leaves 168.00 - 38.46 = 129.54.
    const float exemption = f.hours < kHoursBoundary ? kExemptionDaily : kExemptionWeekly;
    const float state_base = NotBelowZero(f.gross - allowances * exemption);
    f.state = state_base * kIndianaRate;
    f.county_tax = state_base * kCountyRateOther;
  }

  // Federal tax is kept in whole dollars, rounded down; the other amounts keep their cents.
  f.federal = NotBelowZero(static_cast<float>(entier(f.federal)));
  f.social_security = CutToCents(f.social_security);
  f.medicare = CutToCents(f.medicare);
  f.state = CutToCents(f.state);
  f.county_tax = CutToCents(f.county_tax);
  // Must come before the total. It also clears what a county key from an earlier calculation
  // produced above.
  if (f.indiana_key == 'n') f.state = f.county_tax = 0.0f;
  // Each addition rounds, so the order of the terms is part of the result. The sum is cut once
  // more and can end a cent short: 34.00 + 24.80 + 5.80 + 13.60 gives 78.19.
  f.total = CutToCents((((f.federal + f.social_security) + f.medicare) + f.state) + f.county_tax);
  f.payout = f.gross - f.total;
}

bool FiguresInRange(const PayrollFigures& f) {
  for (float x : {f.gross, f.federal, f.social_security, f.medicare, f.state, f.county_tax, f.total, f.payout}) {
    if (!InRange(x)) return false;
  }
  return true;
}

// A negative zero, from a wage of 0.00 and negative hours, is not below zero.
bool GrossBelowZero(const PayrollFigures& f) { return f.gross < 0.0f; }

const char* EntryRefusalFor(AmountEntry wage, AmountEntry hours) {
  if (wage != AmountEntry::kRead) return kWageRefusals[static_cast<int>(wage)];
  return kHoursRefusals[static_cast<int>(hours)];
}

const char* RefusalFor(const PayrollFigures& f) {
  // The range comes first, so 10.00 for -2000 hours is refused as too large, not as negative.
  if (!FiguresInRange(f)) return kTooLarge;
  if (GrossBelowZero(f)) return kGrossBelowZero;
  return nullptr;
}

void CalculateLostTime(InOut& io, PayrollFigures& f) {
  f.gross = f.federal = f.social_security = f.medicare = f.state = f.county_tax = 0.0f;
  io.WriteLn();

  io.WriteString(kPromptWage);
  // An entry that gives no number leaves the previous wage in f, so the outcome is held until the
  // questions are done.
  const AmountEntry wage = ReadAmount(io, f.hourly_wage);
  io.WriteLn();
  // -60.00 becomes 0.00, but -10.00 stays and leads to a negative gross, which is refused.
  if (f.hourly_wage < kLowestWage) f.hourly_wage = 0.0f;
  io.WriteString(kPromptHours);
  const AmountEntry hours = ReadAmount(io, f.hours);
  io.WriteLn();
  f.status_key = AskKey(io, kPromptStatus);
  io.WriteLn();
  // A key below the digit 0 (Enter, a blank, a sign) counts no allowances.
  const unsigned char key = AskKey(io, kPromptAllowances);
  // A key above 9 counts on by its code, so a colon gives 10; the largest byte gives 207, which
  // fits.
  f.allowances = static_cast<std::uint16_t>(key > '0' ? key - '0' : 0);
  io.WriteLn();
  f.indiana_key = AskKey(io, kPromptIndiana);
  io.WriteLn();
  if (f.indiana_key == 'y') {
    f.county_key = AskKey(io, kPromptCounty);
    io.WriteLn();
    io.WriteLn();
  }

  // Every question is asked all the same, so that the keys of a calculation
  // stay the keys of one.
  if (const char* refusal = EntryRefusalFor(wage, hours)) {
    io.WriteString(refusal);
    io.WriteLn();
    return;
  }
  ComputeLostTime(f);
  // Withholding that comes out negative, or figures too large to print,
  // would be a report of nonsense: the calculation is refused instead.
  if (const char* refusal = RefusalFor(f)) {
    io.WriteString(refusal);
    io.WriteLn();
    return;
  }
  // The line is left open, so the first line of the report continues on it.
  if (f.gross < kSmallestTaxedGross) {
    io.WriteString("gross=");
    io.WriteString(std::string(26, ' '));
    WriteAmount(io, f.gross, 6, 2);
  }
  PrintPayrollReport(io, f);
}

void PrintPayrollReport(InOut& io, const PayrollFigures& f) {
  // Only the gross, total and payout lines widen, and only above 161.00.
  const unsigned w = f.gross > kWideReportFrom ? 12 : 11;
  const struct {
    const char* label;
    float amount;
    unsigned width;
  } lines[] = {
      {"gross ------------------------->", f.gross, w},     {"FEDERAL ---------------->", f.federal, 10},
      {"Social Security (OASDI)->", f.social_security, 10}, {"Medicare (HI) ---------->", f.medicare, 10},
      {"STATE ------------------>", f.state, 10},           {"COUNTY ----------------->", f.county_tax, 10},
      {"Total Deductions ----------->", f.total, w},        {"Payout ---------------------------->", f.payout, w},
  };
  for (const auto& line : lines) {
    io.WriteString(line.label);
    WriteAmount(io, line.amount, line.width, 2);
    io.WriteLn();
  }
  io.WriteString(f.hours > kHoursBoundary ? "Weekly Tax Table used" : "Daily Tax Table used");
  io.WriteLn();
}

}  // namespace kestryn
