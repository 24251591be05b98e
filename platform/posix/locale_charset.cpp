#include "platform/posix/locale_charset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestryn {
namespace {

// The locale name the environment asks for, by the usual precedence.
std::string RequestedLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return "C";
}

bool NamesUtf8(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
}

}  // namespace

bool LocaleIsUtf8() {
  // Only the character type is taken from the environment, and only for the
  // question; the programs otherwise keep the C locale they are written for.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string keep = previous ? previous : "C";
  bool utf8;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = ::nl_langinfo(CODESET);
    utf8 = codeset != nullptr && NamesUtf8(codeset);
  } else {
    // A locale that is not installed: go by its name (en_US.UTF-8 says what
    // the terminal sends even where that locale was never generated).
    utf8 = NamesUtf8(RequestedLocale());
  }
  std::setlocale(LC_CTYPE, keep.c_str());
  return utf8;
}

}  // namespace kestryn
