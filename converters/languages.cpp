/*
 * Looks a language up in the kLanguages table, by typed key or by spelling, and writes the table
 * out as a listing and as wrapped help text. Each lookup gives the first row that matches, or
 * nullopt when none does, so callers must test the result.
 */
#include "converters/languages.h"

#include <deque>

#include "converters/converter_info.h"

namespace kestryn {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<Language> LanguageForKey(int key) {
  // The key stays an int, so a value too wide for a char matches no row instead of wrapping round
  // to one.
  for (const LanguageEntry& l : kLanguages)
    if (l.key == key) return l.language;
  return std::nullopt;
}

std::optional<Language> LanguageNamed(std::string_view name) {
  for (const LanguageEntry& l : kLanguages)
    if (SameAnyCase(name, std::string_view(&l.key, 1)) || SameAnyCase(name, l.name) || SameAnyCase(name, l.menu_label))
      return l.language;
  return std::nullopt;
}

std::string LanguageListing() {
  std::string lines;
  for (const LanguageEntry& l : kLanguages)
    lines.append(1, l.key).append("\t").append(l.name).append("\t").append(l.menu_label).append("\n");
  return lines;
}

std::string LanguageHelpLines() {
  // "LANGUAGE: m or modula-2, ..." wrapped within 79 columns, then the
  // menu's spellings.
  std::string lines = "LANGUAGE:";
  std::size_t column = lines.size();
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    const LanguageEntry& l = kLanguages[i];
    std::string form(1, l.key);
    // C has "c" as both key and name, so it appears once, not as "c or c".
    if (l.name != form) form += " or " + std::string(l.name);
    form += i + 1 < kLanguages.size() ? "," : "";
    // column is the width of the line so far: after "b or quickbasic," it is 68, and 68 + 1 + 14
    // for "g or gw-basic," passes 76, so that form starts a new line.
    if (column + 1 + form.size() > 76) {
      lines += "\n         ";
      column = 9;
    }
    lines += " " + form;
    column += 1 + form.size();
  }
  lines += "\n          or as scrivo3's menu spells it, in any letter case\n";
  return lines;
}

std::string_view ConverterHelp(std::string_view before, std::string_view after) {
  // Views of earlier texts stay valid because a deque's push_back never moves its elements; each
  // call adds a text that lives until the program ends.
  static std::deque<std::string> texts;
  texts.push_back(std::string(before) + std::string(kLanguageOptionHelp) + LanguageHelpLines() + std::string(after));
  return texts.back();
}

}  // namespace kestryn
