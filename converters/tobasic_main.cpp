#include <csignal>

#include "converters/tobasic.h"
#include "platform/console_main.h"

int main() {
#ifdef SIGXFSZ
  // A file-size limit then shows as a full disk, reported, not as a kill.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return kestryn::RunOnLineConsole([](kestryn::LineConsole& c) { return kestryn::RunTobasic(c.input, c.screen, c.files); });
}
