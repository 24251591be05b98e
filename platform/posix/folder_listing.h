#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/name_completion.h"

namespace kestryn {

class FileSystem;

// The names of a folder (relative to the file system's directory; "" is
// that directory itself), each with whether it is a folder (a link to one
// too) and whether the user may run it. Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const FileSystem& files, const std::string& folder);

// Tab's completion of a name typed so far: its last part among the names of
// its folder.
NameCompletion CompleteTypedName(const FileSystem& files, std::string_view typed, NameKind kind);

}  // namespace kestryn
