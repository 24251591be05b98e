/*
 * Holds the launcher's name and help text in one constant, which both the entry point and the
 * launcher itself use.
 */
#pragma once

#include "platform/console/program_info.h"

namespace kestryn {

// The name also opens the line that reports a failed start, as in "rundeck: ./nosuch: not found",
// so a new name changes that output too. The text restates behaviour kept elsewhere: the letters
// are the cases of the menu's switch, where an upper-case letter falls to the default and quits,
// and 6 is the status when input ends at a prompt or at the menu. Change text and code together.
inline constexpr ProgramInfo kRundeckInfo{"rundeck", "",
                                          "rundeck - runs a program with an argument list, and again from a menu\n"
                                          "\n"
                                          "Usage: rundeck\n"
                                          "       rundeck --help | --version\n"
                                          "\n"
                                          "The program's name and its argument list are typed; after the run a menu:\n"
                                          "a (again, the same), s (the same program, other arguments), d (a different\n"
                                          "program), l (a listing of the programs here), m (a shell), q (quit).\n"
                                          "The program is started as typed, its arguments split at blanks, no shell.\n"
                                          "\n"
                                          "Keys: names and arguments typed, then Enter (or Ctrl-D); the menu letters\n"
                                          "(lower case; any other key quits). Ctrl-C ends the program, Ctrl-Z\n"
                                          "stops it.\n"
                                          "Terminal: any terminal, 80 columns, or standard input from a pipe.\n"
                                          "\n"
                                          "Exit status: 0 after quitting, 1 standard output failed, 2 an argument\n"
                                          "it does not take, 6 the end of the input; ended by SIGINT after Ctrl-C.\n",
                                          false};

}  // namespace kestryn
