#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestryn {

// What Tab does to a file name being typed, as a shell does it: the name is
// completed as far as the names of its folder agree, a folder gets its '/',
// and when several names fit they are the choices to show. Pure: the folder's
// listing comes from the caller.

// One name of a folder.
struct FolderEntry {
  std::string name;
  bool folder = false;   // a directory, or a link to one
  bool program = false;  // a file the user may run
};

// Which names a prompt takes: any file, or programs (and the folders that
// lead to them).
enum class NameKind { kFiles, kPrograms };

struct NameCompletion {
  std::string added;                 // what goes after the typed text
  std::vector<std::string> choices;  // every name that fits, sorted, a folder with its '/'
};

// The folder part of a typed name: up to and with its last '/' ("" for the
// current folder).
std::size_t FolderPartLength(std::string_view typed);

// The completion of base (the typed name's last part) among listing. Names
// starting with a dot fit only a base that starts with one; "." and ".."
// are names like others then.
NameCompletion CompleteName(std::string_view base, std::span<const FolderEntry> listing, NameKind kind);

// The choices laid out in columns for a screen of width columns, each name
// made safe to show (ShowControls); at most max_rows lines, the last one
// then saying how many were left out.
std::vector<std::string> ChoiceRows(std::span<const std::string> choices, bool utf8, std::size_t width,
                                    std::size_t max_rows);

}  // namespace kestryn
