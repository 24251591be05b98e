#pragma once

#include "converters/source_templates.h"
#include "platform/in_out.h"
#include "platform/program_exit.h"

namespace kestryn {

enum class ConvertOutcome {
  kDone,
  kReadFailed,    // the input file could not be read to its end
  kWriteFailed,   // the output file could not be written in full
  kNumberLimit,   // GW-BASIC numbering would pass its largest line number
};

// One whole conversion with a template: the language's box, the two file
// prompts, then the generated source into the output file. When the input
// cannot be read to its end, the output cannot be written in full, or GW-BASIC
// numbering runs out, one line says so after the files are closed.
ConvertOutcome ConvertText(InOut& io, const SourceTemplate& tpl);

// The exit code a program ends with after a conversion.
int ExitCodeFor(ConvertOutcome outcome);

}  // namespace kestryn
