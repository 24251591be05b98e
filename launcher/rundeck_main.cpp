/*
 * Runs the launcher on the line console, handing it the file system that Tab completion needs.
 */
#include "launcher/rundeck.h"
#include "launcher/rundeck_info.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunLineConsoleMain(argc, argv, kestryn::kRundeckInfo, [](kestryn::LineConsole& c) {
    return kestryn::RunRundeck(c.input, c.screen, c.runner, &c.files);
  });
}
