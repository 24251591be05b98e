#pragma once

#include <string>

#include "converters/source_templates.h"
#include "platform/in_out.h"
#include "platform/program_exit.h"

namespace kestryn {

enum class ConvertOutcome {
  kDone,
  kReadFailed,   // the input file could not be read to its end
  kWriteFailed,  // the output file could not be written in full
  kNumberLimit,  // GW-BASIC numbering would pass its largest line number
};

// One whole conversion with a template: the language's box, the two file
// prompts, then the generated source into the output file. When the input
// cannot be read to its end, the output cannot be written in full, or GW-BASIC
// numbering runs out, one line says so after the files are closed.
ConvertOutcome ConvertText(InOut& io, const SourceTemplate& tpl);

// The conversion alone, from the input file open in io (else the keyboard)
// to its output file (else the screen): header, lines, trailer; both files
// closed. Nothing is said of a failure.
ConvertOutcome ConvertOpenFiles(InOut& io, const SourceTemplate& tpl);

// What went wrong in a conversion that did not end kDone: the file's name
// (empty for the numbering limit) and the reason.
struct ConvertFailure {
  std::string name;
  std::string reason;
};
ConvertFailure DescribeFailure(const InOut& io, ConvertOutcome outcome);

// The exit code a program ends with after a conversion.
int ExitCodeFor(ConvertOutcome outcome);

}  // namespace kestryn
