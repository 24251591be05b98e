#include "filetools/fileflag.h"
#include "filetools/filetools_info.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunLineMain(argc, argv, kestryn::kFileflagInfo, kestryn::RunFileflag, kestryn::RunFileflagCommand);
}
