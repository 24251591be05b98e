#include "banners/credits.h"

int main() {
  kestryn::FdSink out(1);
  kestryn::StreamConsole console(out);
  int code = kestryn::RunCredits(console);
  out.Flush();
  return code;
}
