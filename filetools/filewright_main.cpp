#include "filetools/filewright.h"
#include "platform/process_runner.h"
#include "platform/screen_console.h"

int main() {
  return kestryn::RunOnScreen([](kestryn::ScreenIo& s) {
    kestryn::PosixProcessRunner runner(&s.terminal);
    return kestryn::RunFilewright(s, runner);
  });
}
