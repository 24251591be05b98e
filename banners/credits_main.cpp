#include "banners/credits.h"
#include "banners/credits_info.h"

int main(int argc, char** argv) {
  if (auto code = kestryn::HandleStandardOptions(argc, argv, kestryn::kCreditsInfo)) return *code;
  int code = 0;
  {
    kestryn::FdSink out(1);
    kestryn::StreamConsole console(out);
    code = kestryn::RunCredits(console);
  }
  return kestryn::ExitStatus(code, kestryn::kCreditsInfo);
}
