#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestryn {

// The system's command interpreter as the programs name it: "c:command.com"
// or "c:\command.com", in any letter case.
bool IsCommandInterpreter(std::string_view path);

// The words of a command tail, split at blanks and tabs.
std::vector<std::string> SplitTail(std::string_view tail);

// What the command interpreter is asked to do by its tail.
struct InterpreterJob {
  enum class Kind {
    kShell,    // no "/c": the user's interactive shell
    kDir,      // "dir": a listing of the current directory
    kPause,    // "pause": a prompt and one key
    kCommand,  // anything else: handed to /bin/sh -c
  };
  Kind kind = Kind::kShell;
  bool wide = false;         // kDir: "/w"
  std::string pattern;       // kDir: the wildcard pattern, "*.*" when none is given
  std::string command;       // kCommand: the command line after "/c"
  bool executables = false;  // kDir: "/x": files with an execute bit are listed too, whatever their names
  bool operator==(const InterpreterJob&) const = default;
};

// A tail starting with "/c" (after blanks; either case) runs the one command
// after it; any other tail, the empty one too, asks for the interactive shell.
InterpreterJob ParseInterpreterTail(std::string_view tail);

// A wildcard pattern in the DOS manner, compared without regard to case: "*"
// stands for any run of characters and "?" for one; "*.*" matches every name.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// One entry of a directory as the listing shows it.
struct DirEntry {
  std::string name;
  bool directory = false;
  unsigned long long size = 0;
  bool executable = false;  // a file (not a directory) with an execute bit
};

// The text of "dir" over the given entries (those matching the pattern are
// shown, and with executables every executable file too, sorted by name;
// names starting with a period are hidden), with CR LF line ends. "File not
// found" when nothing is shown. The directory and the names are shown with
// their control characters as glyphs (UTF-8, or ASCII when utf8 is false),
// so no name can drive the terminal or forge a line.
std::string FormatDirListing(std::string_view directory, std::vector<DirEntry> entries, std::string_view pattern,
                             bool wide, bool utf8 = true, bool executables = false);

inline constexpr std::string_view kPausePrompt = "Press any key to continue . . .";

}  // namespace kestryn
