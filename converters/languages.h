#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "converters/source_templates.h"

namespace kestryn {

// The seven target languages, in the order both converters offer them:
// scrivo2's key, the name the command line takes, scrivo3's menu item.
struct LanguageEntry {
  Language language;
  char key;                     // scrivo2's choice, compared as typed
  std::string_view name;        // "modula-2", as -l takes it
  std::string_view menu_label;  // "Modula-2", scrivo3's item
};

inline constexpr std::array<LanguageEntry, 7> kLanguages{{
    {Language::kModula2, 'm', "modula-2", "Modula-2"},
    {Language::kPascal, 'p', "pascal", "Pascal"},
    {Language::kLisp, 'l', "lisp", "Lisp"},
    {Language::kC, 'c', "c", "C"},
    {Language::kQuickBasic, 'b', "quickbasic", "QuickBasic"},
    {Language::kGwBasic, 'g', "gw-basic", "GW Basic"},
    {Language::kBatch, 'd', "batch", "DOS batch file"},
}};

// The table names every language once, and the templates' table holds one
// template for each of them (source_templates.cpp checks its own order).
constexpr bool EveryLanguageOnce() {
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    if (static_cast<std::size_t>(kLanguages[i].language) >= kLanguageCount) return false;
    for (std::size_t k = i + 1; k < kLanguages.size(); ++k)
      if (kLanguages[i].language == kLanguages[k].language || kLanguages[i].key == kLanguages[k].key) return false;
  }
  return kLanguages.size() == kLanguageCount;
}
static_assert(EveryLanguageOnce(), "every language once in the table, with a key of its own");

// scrivo2's choice for a key, compared exactly as typed.
std::optional<Language> LanguageForKey(int key);

// A language as the command line names it, in any letter case: its key,
// its name, or its menu item ("m", "modula-2", "Modula-2"; "g", "gw-basic",
// "GW Basic").
std::optional<Language> LanguageNamed(std::string_view name);

// One line per language, in the table's order: its key, its name and its
// menu item, separated by tabs (scrivo2 --list-languages, for the completion).
std::string LanguageListing();

// The help's lines on the forms -l takes.
std::string LanguageHelpLines();

// Whether a menu string's items are the table's menu labels, in order, after
// its title: scrivo3's menu is checked against the table when it is built.
constexpr bool MenuItemsAreTheLanguages(std::string_view menu) {
  std::size_t bar = menu.find('|');
  for (const LanguageEntry& l : kLanguages) {
    if (bar == std::string_view::npos) return false;
    const std::size_t next = menu.find('|', bar + 1);
    if (menu.substr(bar + 1, next == std::string_view::npos ? std::string_view::npos : next - bar - 1) != l.menu_label)
      return false;
    bar = next;
  }
  return bar == std::string_view::npos;
}

}  // namespace kestryn
