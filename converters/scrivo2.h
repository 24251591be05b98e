#pragma once

#include "platform/console/in_out.h"

namespace kestryn {

// The letter-menu converter: banner, menu box, one key, one conversion.
int RunScrivo2(InOut& io);

}  // namespace kestryn
