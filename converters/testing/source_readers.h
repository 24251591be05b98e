#pragma once

// Strict readers of the programs the converters generate, for tests and
// fuzz targets: each takes the statements a template writes (the lines
// between its header and trailer) in the narrow form the converters write,
// and gives the lines the program prints, or nothing when a statement is
// not of that form or would not print as written (a printf conversion, a
// quote that ends a literal early, a batch line that redirects).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converters/source_templates.h"

namespace kestryn::testing {

// The printed lines of a whole generated file for a template (its header
// and trailer checked and left out).
std::optional<std::vector<std::string>> ReadGeneratedProgram(const SourceTemplate& tpl, std::string_view file);

// BASIC as the converters and tobasic write it: optional rising line
// numbers, PRINT with string literals and CHR$(n) side by side and an
// optional closing semicolon; lines of at most 255 characters; inside a
// literal no control character but a tab. What it prints, as one text.
std::optional<std::string> RunBasic(std::string_view program, bool numbered, bool cls_first);

// Text split at a separator; a last piece without one counts too.
std::vector<std::string> SplitLines(std::string_view text, std::string_view end);

}  // namespace kestryn::testing
