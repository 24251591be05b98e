#pragma once

#include <string_view>

namespace kestryn {

// What a program says of itself on its command line. Apart from
// command_line.h, so that a program's table of it includes nothing more.
struct ProgramInfo {
  std::string_view name;     // "scrivo2"
  std::string_view version;  // its screens' version ("2.4"); empty when they show none
  std::string_view help;     // the whole --help text, line ends included
  bool takes_arguments;      // the program reads a command line of its own
};

}  // namespace kestryn
