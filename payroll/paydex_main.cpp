/*
 * Hands the arguments, the program's description and RunPaydex to RunLineMain.
 */
#include "payroll/paydex.h"
#include "payroll/paydex_info.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) { return kestryn::RunLineMain(argc, argv, kestryn::kPaydexInfo, kestryn::RunPaydex); }
