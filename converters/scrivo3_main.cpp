#include "converters/convert_command.h"
#include "converters/converter_info.h"
#include "converters/scrivo3.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kScrivo3Info)) return *code;
  if (argc > 1) return kestryn::RunCommandLine(argc, argv, kestryn::kScrivo3Info, kestryn::RunConvertCommand);
  return kestryn::ExitStatus(kestryn::RunOnScreen(kestryn::RunScrivo3), kestryn::kScrivo3Info);
}
