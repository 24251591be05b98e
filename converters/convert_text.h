#pragma once

#include <cstdint>
#include <string>

#include "converters/source_syntax.h"
#include "converters/source_templates.h"
#include "platform/text/program_exit.h"

namespace kestryn {

class InOut;

enum class ConvertOutcome {
  kDone,
  kInexact,      // done, but some lines are not printed exactly as they stand
  kReadFailed,   // the input file could not be read to its end
  kWriteFailed,  // the output file could not be written in full
  kNumberLimit,  // GW-BASIC numbering would pass its largest line number
};

struct ConvertResult {
  ConvertOutcome outcome = ConvertOutcome::kDone;
  // The lines the generated program does not print exactly (a character its
  // language cannot hold, a line too long for a DOS command line), and the
  // first of them.
  std::uint64_t inexact_lines = 0;
  std::uint64_t first_inexact = 0;  // counted from 1
  TextProblem first_problem;
  std::string input_name;  // as the report names it: the file's, or "keyboard"
};

// One whole conversion with a template: the language's box, the two file
// prompts, then the generated source into the output file. When the input
// cannot be read to its end, the output cannot be written in full, GW-BASIC
// numbering runs out, or a line is not printed exactly, one line says so
// after the files are closed.
ConvertResult ConvertText(InOut& io, const SourceTemplate& tpl);

// The conversion alone, from the input file open in io (else the keyboard)
// to its output file (else the screen): header, lines, trailer; both files
// closed. The output file takes its name only when the conversion read and
// wrote everything; otherwise a file of that name keeps what it held.
// Nothing is said of a failure.
ConvertResult ConvertOpenFiles(InOut& io, const SourceTemplate& tpl);

// What went wrong in a conversion that did not end kDone: the file's name
// (empty for the numbering limit and for lines not printed exactly) and the
// reason (for lines not printed exactly, "letter.txt:5: why (2 lines in
// all)").
struct ConvertFailure {
  std::string name;
  std::string reason;
};
ConvertFailure DescribeFailure(const InOut& io, const ConvertResult& result);

// The exit code a program ends with after a conversion.
int ExitCodeFor(const ConvertResult& result);

}  // namespace kestryn
