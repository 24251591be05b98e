#include "converters/scrivo3.h"

int main() { return kestryn::RunOnScreen(kestryn::RunScrivo3); }
