/*
 * Starts scrivo2 through RunLineMain, giving it both the prompting run and the command-line one.
 */
#include "converters/convert_command.h"
#include "converters/converter_info.h"
#include "converters/scrivo2.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunLineMain(argc, argv, kestryn::kScrivo2Info, kestryn::RunScrivo2, kestryn::RunConvertCommand);
}
