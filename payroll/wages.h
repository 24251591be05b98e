#pragma once

#include <cstdint>

#include "payroll/amounts.h"

namespace kestryn {

class InOut;

// The answers and figures of the last lost-time calculation; they last for
// the whole run, and the county key carries over from one calculation to the
// next when the county question is not asked.
struct PayrollFigures {
  float hourly_wage = 0.0f;
  float hours = 0.0f;
  unsigned char status_key = 0;
  std::uint16_t allowances = 0;
  unsigned char indiana_key = 0;
  unsigned char county_key = 0;
  float gross = 0.0f;
  float federal = 0.0f;
  float social_security = 0.0f;
  float medicare = 0.0f;
  float state = 0.0f;
  float county_tax = 0.0f;
  float total = 0.0f;
  float payout = 0.0f;
};

// Figures whose magnitude reaches this cannot all be printed to the cent in
// single precision; such a calculation is refused.
inline constexpr float kLargestAmount = 16000.0f;

// Gross pay and withholding from the answers in f.
void ComputeLostTime(PayrollFigures& f);
// Every figure of the report finite and below kLargestAmount in magnitude.
bool FiguresInRange(const PayrollFigures& f);
// A gross pay below 0.00 (negative hours).
bool GrossBelowZero(const PayrollFigures& f);
// The line that refuses the calculation, or null when the report can be
// written.
const char* RefusalFor(const PayrollFigures& f);
// The line that refuses a calculation whose wage or hours were typed as no
// number (the wage named first), or null when both were read.
const char* EntryRefusalFor(AmountEntry wage, AmountEntry hours);

// The six questions, the computation and the report.
void CalculateLostTime(InOut& io, PayrollFigures& f);
// The nine lines of the report.
void PrintPayrollReport(InOut& io, const PayrollFigures& f);

}  // namespace kestryn
