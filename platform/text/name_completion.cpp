/*
 * Completes a typed file name from a folder listing the caller supplies, and lays the fitting
 * names out in columns. FolderPartLength finds where the last part of the typed name begins;
 * CompleteName matches that part and gives both the text to add and the choices, which ChoiceRows
 * can turn into screen lines. The functions keep no state between calls.
 */
#include "platform/text/name_completion.h"

#include <algorithm>
#include <utility>

#include "platform/text/glyphs.h"
#include "platform/text/utf8.h"

namespace kestryn {

std::size_t FolderPartLength(std::string_view typed) {
  const std::size_t slash = typed.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

NameCompletion CompleteName(std::string_view base, std::span<const FolderEntry> listing, NameKind kind) {
  std::vector<const FolderEntry*> fits;
  for (const FolderEntry& e : listing) {
    if (!std::string_view(e.name).starts_with(base)) continue;
    // Only an empty base needs this test, since any other has already matched the name's first
    // byte.
    if (base.empty() && e.name.starts_with('.')) continue;
    if (kind == NameKind::kPrograms && !e.folder && !e.program) continue;
    fits.push_back(&e);
  }
  // Sorted by bare name, before a folder gets its slash: "." stands before "..", whereas "../"
  // would sort before "./".
  std::sort(fits.begin(), fits.end(), [](const FolderEntry* a, const FolderEntry* b) { return a->name < b->name; });
  NameCompletion result;
  if (fits.empty()) return result;
  for (const FolderEntry* e : fits) result.choices.push_back(e->folder ? e->name + '/' : e->name);
  if (fits.size() == 1) {
    result.added = result.choices.front().substr(base.size());
    return result;
  }
  // The part every name shares beyond base, never cut inside a UTF-8
  // character (names that differ in a character's second byte share only
  // what comes before it).
  std::string_view common = fits.front()->name;
  for (const FolderEntry* e : fits) {
    const auto diff = std::mismatch(common.begin(), common.end(), e->name.begin(), e->name.end());
    common = common.substr(0, static_cast<std::size_t>(diff.first - common.begin()));
  }
  // The whole name is passed because common no longer holds the byte after the cut.
  common = common.substr(0, utf8::CutBefore(fits.front()->name, common.size()));
  // When base itself ends inside a character, the cut can fall before base's end, and substr would
  // throw.
  if (common.size() > base.size()) result.added = std::string(common.substr(base.size()));
  return result;
}

std::vector<std::string> ChoiceRows(std::span<const std::string> choices, bool utf8, std::size_t width,
                                    std::size_t max_rows) {
  std::vector<std::string> shown;
  std::size_t widest = 0;
  for (const std::string& c : choices) {
    shown.push_back(ShowControls(c, utf8));
    widest = std::max(widest, utf8 ? utf8::Characters(shown.back()) : shown.back().size());
  }
  std::vector<std::string> rows;
  if (shown.empty() || max_rows == 0) return rows;
  const std::size_t column = widest + 2;
  // The last column needs no blanks after it, hence width + 2: for width 16 and column 6, 18 / 6 =
  // 3.
  const std::size_t per_row = std::max<std::size_t>(1, (width + 2) / column);
  std::size_t height = (shown.size() + per_row - 1) / per_row;
  std::size_t listed = shown.size();
  const bool cut = height > max_rows;
  if (cut) {
    // The last line says how many more there are.
    height = std::max<std::size_t>(1, max_rows - 1);
    // With 20 names, 3 a row and 4 lines allowed, height is 3, so 9 are listed and 11 counted.
    listed = std::min(listed, height * per_row);
  }
  // Column by column, as ls and the shells list them.
  rows.assign(height, std::string());
  for (std::size_t i = 0; i < listed; ++i) {
    std::string& row = rows[i % height];
    if (!row.empty()) {
      const std::size_t used = utf8 ? utf8::Characters(row) : row.size();
      // Measured in characters, as widest is, so that a name with accents does not shift the next
      // column.
      const std::size_t to = (i / height) * column;
      row.append(to > used ? to - used : 1, ' ');
    }
    row += shown[i];
  }
  if (cut) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads "(" + string at -O3.
    std::string more(1, '(');
    more.append(std::to_string(shown.size() - listed)).append(" more)");
    rows.push_back(std::move(more));
  }
  return rows;
}

}  // namespace kestryn
