/*
 * Holds the program's name and help text in one constant, shared by the entry point, which passes
 * it to RunLineMain, and by the run menu, which puts the name in front of a start failure.
 */
#pragma once

#include "platform/console/program_info.h"

namespace kestryn {

// The text repeats by hand what the menus and exit codes do, so a changed key or code must be
// changed here too. The name begins lines such as "paydex: ./dbase.exe: not found".
inline constexpr ProgramInfo kPaydexInfo{"paydex", "",
                                         "paydex - lost-time wages: gross pay, withholding and payout\n"
                                         "\n"
                                         "Usage: paydex\n"
                                         "       paydex --help | --version\n"
                                         "\n"
                                         "A menu of one-key choices: c calculates the lost-time amounts (hourly wage,\n"
                                         "hours, status, allowances, Indiana and county questions, then the report),\n"
                                         "d runs another program (dbase.exe, a program named, or a shell), q quits.\n"
                                         "\n"
                                         "Keys: the menu letters (lower case); amounts and names typed, then Enter;\n"
                                         "Backspace, Delete (the whole entry); Ctrl-C ends the program.\n"
                                         "Terminal: any terminal, 80 columns, or standard input from a pipe.\n"
                                         "\n"
                                         "Exit status: 0 after q, 1 standard output failed, 2 an argument it does\n"
                                         "not take, 6 Ctrl-C or the end of the input.\n",
                                         false};

}  // namespace kestryn
