#include "launcher/rundeck.h"
#include "platform/console_main.h"

int main() {
  const int code = kestryn::RunOnLineConsole(
      [](kestryn::LineConsole& c) { return kestryn::RunRundeck(c.input, c.screen, c.runner); });
  if (code == kestryn::kRundeckInterrupted) kestryn::EndAsInterrupted();
  return code;
}
