/*
 * Hands the arguments, the description and RunCredits to RunStreamMain, whose result becomes the
 * exit status.
 */
#include "banners/credits.h"
#include "banners/credits_info.h"
#include "platform/console/program_main.h"

int main(int argc, char** argv) {
  return kestryn::RunStreamMain(argc, argv, kestryn::kCreditsInfo, kestryn::RunCredits);
}
