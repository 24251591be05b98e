#include "converters/scrivo2.h"
#include "platform/console_main.h"

int main() { return kestryn::RunOnConsole(kestryn::RunScrivo2); }
