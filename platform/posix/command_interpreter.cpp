#include "platform/posix/command_interpreter.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/glyphs.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

constexpr std::size_t kWideColumns = 5;
constexpr std::size_t kWideCell = 16;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Columns a shown name takes: one per character.
std::size_t Columns(std::string_view shown) { return utf8::Characters(shown); }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

}  // namespace

bool IsCommandInterpreter(std::string_view path) {
  return EqualNoCase(path, "c:command.com") || EqualNoCase(path, "c:\\command.com");
}

std::vector<std::string> SplitTail(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && IsBlank(tail[i])) ++i;
    std::size_t start = i;
    while (i < tail.size() && !IsBlank(tail[i])) ++i;
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

InterpreterJob ParseInterpreterTail(std::string_view tail) {
  InterpreterJob job;
  std::string_view rest = SkipBlanks(tail);
  if (rest.size() < 2 || rest[0] != '/' || Lower(rest[1]) != 'c') return job;  // the shell
  rest = SkipBlanks(rest.substr(2));

  // The command's name ends at a blank or at a switch: "dir/w" is "dir" "/w".
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '/') ++end;
  std::string_view name = rest.substr(0, end);
  if (EqualNoCase(name, "dir")) {
    job.kind = InterpreterJob::Kind::kDir;
    job.pattern = "*.*";
    for (const std::string& word : SplitTail(rest.substr(end))) {
      std::string_view w = word;
      std::size_t slash = w.find('/');
      if (slash != 0) job.pattern = std::string(w.substr(0, slash));
      while (slash != std::string_view::npos) {
        w.remove_prefix(slash + 1);
        slash = w.find('/');
        if (!w.empty() && Lower(w.front()) == 'w') job.wide = true;
        if (!w.empty() && Lower(w.front()) == 'x') job.executables = true;
      }
    }
  } else if (EqualNoCase(name, "pause")) {
    job.kind = InterpreterJob::Kind::kPause;
  } else {
    job.kind = InterpreterJob::Kind::kCommand;
    job.command = std::string(rest);
  }
  return job;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  // Greedy matching with one back-tracking point: the last "*" seen.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string FormatDirListing(std::string_view directory, std::vector<DirEntry> entries, std::string_view pattern,
                             bool wide, bool utf8, bool executables) {
  std::erase_if(entries, [&](const DirEntry& e) {
    const bool program = executables && e.executable && !e.directory;
    return e.name.empty() || e.name.front() == '.' || !(program || MatchesPattern(pattern, e.name));
  });
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });

  std::string out = " Directory of ";
  out.append(ShowControls(directory, utf8));
  out += "\r\n\r\n";
  if (entries.empty()) return out + "File not found\r\n";

  unsigned long long bytes = 0;
  std::size_t files = 0;
  if (wide) {
    std::string row;
    std::size_t row_columns = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const DirEntry& e = entries[i];
      const std::string name = ShowControls(e.name, utf8);
      std::string cell = e.directory ? "[" + name + "]" : name;
      if (i % kWideColumns != 0) {
        // Cells start every 16 columns; a long name pushes the next cell on.
        do {
          row.push_back(' ');
          ++row_columns;
        } while (row_columns % kWideCell != 0);
      }
      row += cell;
      row_columns += Columns(cell);
      if (i % kWideColumns == kWideColumns - 1 || i + 1 == entries.size()) {
        out += row + "\r\n";
        row.clear();
        row_columns = 0;
      }
    }
  } else {
    for (const DirEntry& e : entries) {
      char line[64];
      if (e.directory)
        std::snprintf(line, sizeof line, " %14s", "<DIR>");
      else
        std::snprintf(line, sizeof line, " %14llu", e.size);
      std::string name = ShowControls(e.name, utf8);
      if (const std::size_t cols = Columns(name); cols < 24) name.append(24 - cols, ' ');
      out += name + line + "\r\n";
    }
  }
  for (const DirEntry& e : entries) {
    if (e.directory) continue;
    ++files;
    bytes += e.size;
  }
  char summary[96];
  std::snprintf(summary, sizeof summary, "%10zu file(s) %14llu bytes\r\n", files, bytes);
  out += summary;
  return out;
}

}  // namespace kestryn
