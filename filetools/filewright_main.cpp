#include "filetools/filetools_info.h"
#include "filetools/filewright.h"
#include "platform/process_runner.h"
#include "platform/screen_console.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kFilewrightInfo)) return *code;
  return kestryn::ExitStatus(kestryn::RunOnScreen([](kestryn::ScreenIo& s) {
                               kestryn::PosixProcessRunner runner(&s.terminal);
                               return kestryn::RunFilewright(s, runner);
                             }),
                             kestryn::kFilewrightInfo);
}
