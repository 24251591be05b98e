#pragma once

#include <string_view>

#include <span>
#include <string>

#include "platform/console/command_line.h"

namespace kestryn {

class InOut;

inline constexpr std::string_view kFileflagTitle = "Fileflag -- replacement for DOS's attrib.com";
inline constexpr std::string_view kFileflagNotice = "Released by KESTRYN Computer Software";
static_assert(kFileflagNotice.size() == 37);

// The line-oriented attribute tool: for one file after another, make it
// normal, make it read-only or reset its date. Gives the exit code.
int RunFileflag(InOut& io);

// The command line: ACTION FILE..., ACTION one of --normal, --read-only,
// --archive, --hidden, --system, --zero-date and --info (the Info lines, on
// standard output). One line on standard error for each file that fails,
// and exit 1 if any did; a command line that cannot be taken exits 2.
int RunFileflagCommand(std::span<const std::string> args, const ProgramInfo& info, const FileSystem& files,
                       StandardStreams& streams);

}  // namespace kestryn
