#include "filetools/filetools_info.h"
#include "filetools/filewright.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunScreenMain(argc, argv, kestryn::kFilewrightInfo, kestryn::RunFilewright);
}
