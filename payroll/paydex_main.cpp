#include "payroll/paydex.h"
#include "platform/console_main.h"

int main() {
  return kestryn::RunOnConsole([](kestryn::InOut& io, kestryn::TerminalHandOff& terminal) {
    kestryn::PosixProcessRunner runner(&terminal);
    return kestryn::RunPaydex(io, runner);
  });
}
