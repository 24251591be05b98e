/*
 * Describes the credits program in one constant: its name and the help text with its usage and
 * exit codes. The program's main function passes it on together with RunCredits.
 */
#pragma once

#include "platform/console/program_info.h"

namespace kestryn {

// The adjacent literals join into one string, so each line of the help needs its own \n. Codes 1
// and 2 do not come from RunCredits, which gives only 0.
inline constexpr ProgramInfo kCreditsInfo{"credits", "",
                                          "credits - shows the makers' credits\n"
                                          "\n"
                                          "Usage: credits\n"
                                          "       credits --help | --version\n"
                                          "\n"
                                          "Clears the screen and writes the credits banner; reads no key.\n"
                                          "Terminal: any terminal, 80 columns, or standard output to a file.\n"
                                          "\n"
                                          "Exit status: 0 shown, 1 standard output could not be written, 2 an\n"
                                          "argument it does not take.\n",
                                          false};

}  // namespace kestryn
