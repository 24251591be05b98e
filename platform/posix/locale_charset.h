#pragma once

namespace kestryn {

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8. When it
// does not, what the programs draw or echo on a terminal is plain ASCII and
// a typed key is one byte.
bool LocaleIsUtf8();

}  // namespace kestryn
