#include <csignal>

#include "converters/converter_info.h"
#include "converters/tobasic.h"
#include "platform/locale_charset.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kTobasicInfo)) return *code;
  if (argc > 1) return kestryn::RunCommandLine(argc, argv, kestryn::kTobasicInfo, kestryn::RunTobasicCommand);
#ifdef SIGXFSZ
  // A file-size limit then shows as a full disk, reported, not as a kill.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  kestryn::TerminalGuard terminal(kestryn::TerminalGuard::Mode::kCbreakEcho, -1);
  kestryn::FdByteSource source(0);
  kestryn::LineInput input(source, terminal.active(), kestryn::LocaleIsUtf8());
  kestryn::FdSink screen(1);
  input.SetBeforeWait([&screen] { screen.Flush(); });
  kestryn::FileSystem files;
  int code = kestryn::RunTobasic(input, screen, files);
  screen.Flush();
  return kestryn::ExitStatus(code, kestryn::kTobasicInfo);
}
