#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/in_out.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/files.h"

namespace kestryn {

// The four report lines on an open file: year, size, attribute number and
// the attribute's text, the last without a line end.
void ShowFileInfo(InOut& io, const std::string& name, AttributeFile& file);

// The Info text chosen by a whole attribute word.
std::string_view AttributeText(std::uint16_t word);

}  // namespace kestryn
