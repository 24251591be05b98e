#include <csignal>

#include "converters/converter_info.h"
#include "converters/tobasic.h"
#include "platform/console_main.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kTobasicInfo)) return *code;
  if (argc > 1) return kestryn::RunCommandLine(argc, argv, kestryn::kTobasicInfo, kestryn::RunTobasicCommand);
#ifdef SIGXFSZ
  // A file-size limit then shows as a full disk, reported, not as a kill.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const int code = kestryn::RunOnLineConsole(
      [](kestryn::LineConsole& c) { return kestryn::RunTobasic(c.input, c.screen, c.files); });
  return kestryn::ExitStatus(code, kestryn::kTobasicInfo);
}
