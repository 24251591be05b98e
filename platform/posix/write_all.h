#pragma once

#include <cerrno>
#include <string_view>

namespace kestryn {

// Writes all of bytes to the descriptor: a write cut short goes on with the
// rest, an interrupted one (EINTR) is tried again, and a descriptor another
// program made non-blocking is waited for. Gives 0, or the error that
// stopped it (no_progress when a write took nothing). Async-signal-safe: the
// terminal's signal handlers use it.
int WriteAll(int fd, std::string_view bytes, int no_progress = EIO);

}  // namespace kestryn
