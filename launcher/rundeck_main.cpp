#include "launcher/rundeck.h"
#include "launcher/rundeck_info.h"
#include "platform/console_main.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kRundeckInfo)) return *code;
  const int code = kestryn::RunOnLineConsole(
      [](kestryn::LineConsole& c) { return kestryn::RunRundeck(c.input, c.screen, c.runner); });
  if (code == kestryn::kRundeckInterrupted) kestryn::EndAsInterrupted();
  return kestryn::ExitStatus(code, kestryn::kRundeckInfo);
}
