/*
 * Starts scrivo3 through RunScreenMain, with the same command-line conversion that scrivo2 passes.
 */
#include "converters/convert_command.h"
#include "converters/converter_info.h"
#include "converters/scrivo3.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunScreenMain(argc, argv, kestryn::kScrivo3Info, kestryn::RunScrivo3, kestryn::RunConvertCommand);
}
