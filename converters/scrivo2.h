#pragma once

namespace kestryn {

class InOut;

// The letter-menu converter: banner, menu box, one key, one conversion.
int RunScrivo2(InOut& io);

}  // namespace kestryn
