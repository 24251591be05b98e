#include "payroll/paydex.h"
#include "payroll/paydex_info.h"
#include "platform/console_main.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kPaydexInfo)) return *code;
  return kestryn::ExitStatus(kestryn::RunOnConsole([](kestryn::InOut& io, kestryn::TerminalHandOff& terminal) {
                               kestryn::PosixProcessRunner runner(&terminal);
                               return kestryn::RunPaydex(io, runner);
                             }),
                             kestryn::kPaydexInfo);
}
