#include "launcher/rundeck.h"
#include "launcher/rundeck_info.h"
#include "platform/locale_charset.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kRundeckInfo)) return *code;
  int code = 0;
  {
    // Ctrl-C at a terminal: the terminal restored, then the default action.
    kestryn::TerminalGuard terminal(kestryn::TerminalGuard::Mode::kCbreakEcho, -1);
    kestryn::FdByteSource source(0);  // from a pipe: byte by byte, the rest left to children
    kestryn::LineInput input(source, terminal.active(), kestryn::LocaleIsUtf8());
    kestryn::FdSink out(1);
    kestryn::PosixProcessRunner runner(&terminal);
    code = kestryn::RunRundeck(input, out, runner);
  }
  if (code == kestryn::kRundeckInterrupted) kestryn::EndAsInterrupted();
  return kestryn::ExitStatus(code, kestryn::kRundeckInfo);
}
