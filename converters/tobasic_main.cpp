/*
 * Hands the shared console main both forms of the converter, dialogue and command line, and
 * returns its status.
 */
#include "converters/converter_info.h"
#include "converters/tobasic.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunLineConsoleMain(
      argc, argv, kestryn::kTobasicInfo,
      [](kestryn::LineConsole& c) { return kestryn::RunTobasic(c.input, c.screen, c.files); },
      kestryn::RunTobasicCommand);
}
