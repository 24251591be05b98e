#include "converters/convert_command.h"
#include "converters/converter_info.h"
#include "converters/scrivo2.h"
#include "platform/console_main.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kScrivo2Info)) return *code;
  if (argc > 1) return kestryn::RunCommandLine(argc, argv, kestryn::kScrivo2Info, kestryn::RunConvertCommand);
  return kestryn::ExitStatus(kestryn::RunOnConsole(kestryn::RunScrivo2), kestryn::kScrivo2Info);
}
