#pragma once

#include <string_view>

#include "platform/in_out.h"

namespace kestryn {

inline constexpr std::string_view kFileflagTitle = "Fileflag -- replacement for DOS's attrib.com";
inline constexpr std::string_view kFileflagNotice = "Released by KESTRYN Computer Software";
static_assert(kFileflagNotice.size() == 37);

// The line-oriented attribute tool: for one file after another, make it
// normal, make it read-only or reset its date. Gives the exit code.
int RunFileflag(InOut& io);

}  // namespace kestryn
