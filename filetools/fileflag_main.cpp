#include "filetools/fileflag.h"
#include "filetools/filetools_info.h"
#include "platform/console_main.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kFileflagInfo)) return *code;
  if (argc > 1) return kestryn::RunCommandLine(argc, argv, kestryn::kFileflagInfo, kestryn::RunFileflagCommand);
  return kestryn::ExitStatus(kestryn::RunOnConsole(kestryn::RunFileflag), kestryn::kFileflagInfo);
}
