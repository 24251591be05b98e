#pragma once

#include <string>

namespace kestryn {

// Why a file was not opened or not replaced, beside the errno values: the
// reasons of the file layer's own, given through the same err out-parameters.

// The reason given for a name that opens something other than what it may
// read or write (a device, a /proc file, a FIFO where none is read): an
// errno-like value of its own, "not a regular file" in ErrorText.
inline constexpr int kNotRegularFile = 0x10000;
// The reasons an existing file is not replaced: its replacement could not
// be given the file's owner, its permission bits, or one of its extended
// attributes (the file stays as it was).
inline constexpr int kOwnerNotKept = 0x10001;
inline constexpr int kModeNotKept = 0x10002;
inline constexpr int kAttributesNotKept = 0x10003;

// The system's text for an errno value (or one of the reasons above).
std::string ErrorText(int err);

}  // namespace kestryn
