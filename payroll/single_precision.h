#pragma once

// The payroll's figures are single-precision, rounded after every operation.
// Included first by each file that computes them.

#include <cfloat>

// Wider intermediate results would change the cents.
static_assert(FLT_EVAL_METHOD == 0, "single-precision arithmetic must not be carried out wider");
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif
