#include "filetools/fileflag.h"
#include "platform/console_main.h"

int main() { return kestryn::RunOnConsole(kestryn::RunFileflag); }
