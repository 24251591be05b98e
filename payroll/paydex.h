#pragma once

#include "platform/posix/process_runner.h"

namespace kestryn {

class InOut;

// The lost-time wage calculator: banner, notice lines, then the main menu
// until q. Child programs are started through runner. Gives the exit code.
int RunPaydex(InOut& io, ProcessRunner& runner);

}  // namespace kestryn
