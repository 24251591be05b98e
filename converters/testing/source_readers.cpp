#include "converters/testing/source_readers.h"

#include <cstdlib>

#include "platform/text/utf8.h"

namespace kestryn::testing {
namespace {

using Lines = std::vector<std::string>;

bool RawControl(unsigned char b) { return (b < 0x20 && b != '\t') || b == 127; }

// Takes s's prefix p if it is there.
bool Take(std::string_view& s, std::string_view p) {
  if (s.substr(0, p.size()) != p) return false;
  s.remove_prefix(p.size());
  return true;
}

// printf("...", 0, ...) as C reads it: the string's escapes (no trigraph,
// no raw control character or byte that is not UTF-8), then printf's
// format, where %c prints its argument, a 0 (a NUL).
std::optional<std::string> ReadC(const Lines& statements) {
  std::string printed;
  for (const std::string& line : statements) {
    std::string_view s = line;
    if (!Take(s, "printf(\"")) return std::nullopt;
    std::string format;
    for (;;) {
      if (s.empty()) return std::nullopt;
      const auto c = static_cast<unsigned char>(s.front());
      if (c == '"') {
        s.remove_prefix(1);
        break;
      }
      if (c == '?' && s.size() > 2 && s[1] == '?' && std::string_view("=(/)'<!>-").find(s[2]) != std::string_view::npos)
        return std::nullopt;  // a trigraph
      if (c == '\\') {
        s.remove_prefix(1);
        if (s.empty()) return std::nullopt;
        const char e = s.front();
        s.remove_prefix(1);
        if (e == '\\' || e == '"' || e == '?') {
          format.push_back(e);
        } else if (e == 'n') {
          format.push_back('\n');
        } else if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int k = 0; k < 2 && !s.empty() && s.front() >= '0' && s.front() <= '7'; ++k) {
            v = v * 8 + (s.front() - '0');
            s.remove_prefix(1);
          }
          if (v > 255) return std::nullopt;
          format.push_back(static_cast<char>(v));
        } else {
          return std::nullopt;
        }
        continue;
      }
      if (c >= 0x80) {
        const std::size_t len = utf8::CharLengthAt(s, 0);
        if (len == 0) return std::nullopt;
        format.append(s.substr(0, len));
        s.remove_prefix(len);
        continue;
      }
      if (RawControl(c)) return std::nullopt;
      format.push_back(static_cast<char>(c));
      s.remove_prefix(1);
    }
    std::size_t args = 0;
    while (Take(s, ", 0")) ++args;
    if (s != ");") return std::nullopt;
    // printf: %% is a percent sign, %c prints the next argument; any other
    // conversion, or a %c without its argument, reads what is not there.
    // The format ends at a NUL.
    std::size_t used = 0;
    for (std::size_t i = 0; i < format.size() && format[i] != '\0'; ++i) {
      if (format[i] == '%') {
        if (i + 1 >= format.size()) return std::nullopt;
        if (format[i + 1] == 'c') {
          if (++used > args) return std::nullopt;
          printed.push_back('\0');
          ++i;
          continue;
        }
        if (format[i + 1] != '%') return std::nullopt;
        ++i;
      }
      printed.push_back(format[i]);
    }
    if (used != args) return std::nullopt;
  }
  return printed;
}

// WRITE('...') and WRITELN('...'): quoted pieces ('' an apostrophe) and
// #codes side by side; each WRITELN followed by the template's extra lines.
// A WRITELN may join whole lines, one literal to a source line, each
// after "+LineEnding+" (fpc's line end).
std::optional<std::string> ReadPascal(const SourceTemplate& tpl, const Lines& lines) {
  Lines statements;
  for (const std::string& line : lines) {
    if (line.rfind("+LineEnding+", 0) == 0 && !statements.empty())
      statements.back() += line;
    else
      statements.push_back(line);
  }
  std::string printed;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    std::string_view s = statements[i];
    const bool newline = Take(s, "WRITELN(");
    if (!newline && !Take(s, "WRITE(")) return std::nullopt;
    bool any = false;
    while (!s.empty() && s.front() != ')') {
      if (any && Take(s, "+LineEnding+")) {
        printed.push_back('\n');
        if (s.empty() || s.front() != '\'') return std::nullopt;
      }
      any = true;
      if (s.front() == '#') {
        s.remove_prefix(1);
        std::size_t n = 0;
        while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
        if (n == 0) return std::nullopt;
        const int v = std::atoi(std::string(s.substr(0, n)).c_str());
        if (v > 255) return std::nullopt;
        printed.push_back(static_cast<char>(v));
        s.remove_prefix(n);
      } else if (s.front() == '\'') {
        s.remove_prefix(1);
        for (;;) {
          if (s.empty()) return std::nullopt;
          if (s.front() == '\'') {
            if (s.size() > 1 && s[1] == '\'') {
              printed.push_back('\'');
              s.remove_prefix(2);
              continue;
            }
            s.remove_prefix(1);
            break;
          }
          if (RawControl(static_cast<unsigned char>(s.front()))) return std::nullopt;
          printed.push_back(s.front());
          s.remove_prefix(1);
        }
      } else {
        return std::nullopt;
      }
    }
    if (!any || s != ");") return std::nullopt;
    if (newline) {
      printed.push_back('\n');
      for (std::string_view extra : tpl.extra_lines)
        if (++i >= statements.size() || statements[i] != extra) return std::nullopt;
    }
  }
  return printed;
}

// WriteString("..." + '...'), one or more side by side on a line, and
// Write(CHR(0)) where Write is imported: a literal holds anything but its
// own quote and a NUL, and literals joined by + are one string; WriteLn;
// ends the printed line.
// The literals of one string, joined by +, up to what follows them.
bool TakeModula2String(std::string_view& s, std::string& text) {
  for (;;) {
    if (s.empty()) return false;
    const char quote = s.front();
    if (quote != '"' && quote != '\'') return false;
    const std::size_t close = s.find(quote, 1);
    if (close == std::string_view::npos) return false;
    const std::string_view literal = s.substr(1, close - 1);
    if (literal.find('\0') != std::string_view::npos) return false;
    text.append(literal);
    s.remove_prefix(close + 1);
    if (!Take(s, " + ")) return true;
  }
}

std::optional<std::string> ReadModula2(const Lines& statements, bool write_imported, bool write_lines) {
  std::string printed;
  for (const std::string& line : statements) {
    if (line == "WriteLn;") {
      printed.push_back('\n');
      continue;
    }
    std::string_view s = line;
    while (!s.empty()) {
      if (write_imported && Take(s, "Write(CHR(0));")) {
        printed.push_back('\0');
        continue;
      }
      // WriteLines("...", "~", "^"): the lines between the separators, the
      // stand-in a double quote.
      if (write_lines && Take(s, "WriteLines(")) {
        std::string text;
        if (!TakeModula2String(s, text) || s.size() < 12 || s.substr(0, 3) != ", \"" || s.substr(4, 4) != "\", \"" ||
            s.substr(9, 3) != "\");")
          return std::nullopt;
        for (char c : text) printed.push_back(c == s[3] ? '\n' : c == s[8] ? '"' : c);
        printed.push_back('\n');
        s.remove_prefix(12);
        continue;
      }
      if (!Take(s, "WriteString(")) return std::nullopt;
      std::string text;
      if (!TakeModula2String(s, text) || !Take(s, ");")) return std::nullopt;
      printed += text;
    }
  }
  return printed;
}

// (PRINT "...") as the LISP reader takes the string: a backslash takes the
// next character as it is; the source is UTF-8.
std::optional<std::string> ReadLisp(const Lines& statements) {
  std::string printed;
  for (const std::string& line : statements) {
    std::string_view s = line;
    if (!Take(s, "(PRINT \"")) return std::nullopt;
    for (;;) {
      if (s.empty()) return std::nullopt;
      const char c = s.front();
      s.remove_prefix(1);
      if (c == '"') break;
      if (c == '\\') {
        if (s.empty()) return std::nullopt;
        printed.push_back(s.front());
        s.remove_prefix(1);
        continue;
      }
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x80) {
        const std::size_t at = line.size() - s.size() - 1;
        const std::size_t len = utf8::CharLengthAt(line, at);
        if (len == 0) return std::nullopt;
        printed.append(line, at, len);
        s.remove_prefix(len - 1);
        continue;
      }
      printed.push_back(c);
    }
    if (s != ")") return std::nullopt;
    printed.push_back('\n');
  }
  return printed;
}

// echo and echo. as the DOS command interpreter runs them: nothing that
// redirects or pipes, a percent sign only doubled, no control character it
// drops, no echo switch or help for "echo ", a command line of at most 127.
std::optional<std::string> ReadBatch(const Lines& statements) {
  std::string printed;
  for (const std::string& line : statements) {
    if (line.size() > 127) return std::nullopt;
    std::string_view s = line;
    const bool dot = Take(s, "echo.");
    if (!dot && !Take(s, "echo ")) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == '<' || b == '>' || b == '|') return std::nullopt;
      if (b < 0x20 && b != 8 && b != 9 && b != 27) return std::nullopt;
      if (b == '%') {
        if (i + 1 >= s.size() || s[i + 1] != '%') return std::nullopt;
        ++i;
      }
      text.push_back(static_cast<char>(b));
    }
    if (!dot) {
      const std::size_t start = s.find_first_not_of(" \t");
      if (start == std::string_view::npos || s.substr(start, 2) == "/?") return std::nullopt;
      std::string word(s.substr(start, s.find_last_not_of(" \t") + 1 - start));
      for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (word == "on" || word == "off") return std::nullopt;
    }
    printed += text;
    printed.push_back('\n');
  }
  return printed;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text, std::string_view end) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t next = text.find(end, pos);
    if (next == std::string_view::npos) next = text.size();
    lines.emplace_back(text.substr(pos, next - pos));
    pos = next + end.size();
  }
  return lines;
}

std::optional<std::string> RunBasic(std::string_view program, bool numbered, bool cls_first) {
  std::string out;
  long last_number = 0;
  Lines lines = SplitLines(program, "\r\n");
  if (cls_first) {
    if (lines.empty() || lines.front() != "CLS") return std::nullopt;
    lines.erase(lines.begin());
  }
  for (const std::string& line : lines) {
    if (line.size() > 255) return std::nullopt;
    std::string_view rest = line;
    if (numbered) {
      if (rest.size() < 7 || rest.substr(5, 2) != "  ") return std::nullopt;
      const long number = std::strtol(std::string(rest.substr(0, 5)).c_str(), nullptr, 10);
      if (number <= last_number || number > 65529) return std::nullopt;
      last_number = number;
      rest.remove_prefix(7);
    }
    if (!Take(rest, "PRINT")) return std::nullopt;
    bool newline = true;
    while (!rest.empty()) {
      if (rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        for (char c : rest.substr(1, close - 1))
          if (RawControl(static_cast<unsigned char>(c))) return std::nullopt;
        out.append(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
      } else if (Take(rest, "CHR$(")) {
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos || close == 0 || close > 3) return std::nullopt;
        const std::string digits(rest.substr(0, close));
        if (digits.find_first_not_of("0123456789") != std::string::npos || std::atoi(digits.c_str()) > 255)
          return std::nullopt;
        out.push_back(static_cast<char>(std::atoi(digits.c_str())));
        rest.remove_prefix(close + 1);
      } else if (rest == ";") {
        newline = false;
        rest.remove_prefix(1);
      } else {
        return std::nullopt;
      }
    }
    if (newline) out.push_back('\n');
  }
  return out;
}

namespace {

// A long Pascal or Modula-2 program has its statements in procedures
// ("PROCEDURE Part1;", "BEGIN", ..., "END;" or "END Part1;"), called by
// group procedures, which the body calls: the statements in the order the
// calls run them, each part called once, in order.
std::optional<Lines> UnfoldProcedures(bool modula2, const Lines& lines, std::size_t& at) {
  struct Procedure {
    std::string name;
    Lines body;
  };
  std::vector<Procedure> procedures;
  std::size_t parts = 0, groups = 0;
  // Modula-2's WriteLines first, as the converters write it.
  if (modula2) {
    static const Lines kWriteLines = {
        "PROCEDURE WriteLines(s: ARRAY OF CHAR; sep, quote: CHAR);",
        "VAR i: CARDINAL;",
        "BEGIN",
        "i := 0;",
        "WHILE (i <= HIGH(s)) AND (s[i] # 0C) DO",
        "IF s[i] = sep THEN WriteLn ELSIF s[i] = quote THEN Write('\"') ELSE Write(s[i]) END;",
        "INC(i)",
        "END;",
        "WriteLn",
        "END WriteLines;"};
    for (const std::string& l : kWriteLines)
      if (at >= lines.size() || lines[at++] != l) return std::nullopt;
  }
  while (at < lines.size() && lines[at] != "BEGIN") {
    std::string_view head = lines[at];
    if (!Take(head, "PROCEDURE ") || head.empty() || head.back() != ';') return std::nullopt;
    const std::string name(head.substr(0, head.size() - 1));
    const bool part = name == "Part" + std::to_string(parts + 1);
    const bool group = name == "Group" + std::to_string(groups + 1);
    if (!part && !group) return std::nullopt;
    (part ? parts : groups)++;
    if (++at >= lines.size() || lines[at] != "BEGIN") return std::nullopt;
    const std::string end = modula2 ? "END " + name + ";" : "END;";
    Procedure p{name, {}};
    for (++at; at < lines.size() && lines[at] != end; ++at) p.body.push_back(lines[at]);
    if (at++ >= lines.size()) return std::nullopt;
    procedures.push_back(std::move(p));
  }
  if (at >= lines.size() || parts == 0 || groups == 0) return std::nullopt;
  ++at;  // the body's BEGIN
  std::size_t next_part = 1, next_group = 1;
  Lines statements;
  // The body's calls up to the trailer (the caller checks what follows).
  auto call = [&](std::string_view line, const char* kind, std::size_t& next) -> const Procedure* {
    const std::string want = kind + std::to_string(next) + ";";
    if (line != want) return nullptr;
    ++next;
    for (const Procedure& p : procedures)
      if (p.name + ";" == want) return &p;
    return nullptr;
  };
  while (at < lines.size() && lines[at].rfind("Group", 0) == 0) {
    const Procedure* g = call(lines[at], "Group", next_group);
    if (!g) return std::nullopt;
    for (const std::string& c : g->body) {
      const Procedure* p = call(c, "Part", next_part);
      if (!p) return std::nullopt;
      statements.insert(statements.end(), p->body.begin(), p->body.end());
    }
    ++at;
  }
  if (next_part != parts + 1 || next_group != groups + 1) return std::nullopt;
  return statements;
}

}  // namespace

std::optional<std::vector<std::string>> ReadGeneratedProgram(const SourceTemplate& tpl, std::string_view file) {
  if (!file.empty() && file.substr(file.size() - 2) != "\r\n") return std::nullopt;
  Lines lines = SplitLines(file, "\r\n");
  if (lines.size() < tpl.header_lines.size() + tpl.trailer_lines.size()) return std::nullopt;
  const bool modula2 = tpl.syntax == TextSyntax::kModula2;
  bool write_imported = false;
  std::size_t at = 0;
  // The header, up to the BEGIN of its body; Modula-2 may import Write.
  for (; at < tpl.header_lines.size() && tpl.header_lines[at] != "BEGIN"; ++at) {
    if (lines[at] == tpl.header_lines[at]) continue;
    if (!modula2 || lines[at] != "FROM InOut IMPORT Write, WriteString, WriteLn;") return std::nullopt;
    write_imported = true;
  }
  for (std::size_t i = 0; i < tpl.trailer_lines.size(); ++i)
    if (lines[lines.size() - tpl.trailer_lines.size() + i] != tpl.trailer_lines[i]) return std::nullopt;
  const std::size_t trailer_at = lines.size() - tpl.trailer_lines.size();
  Lines statements;
  const bool parted = at < tpl.header_lines.size() && lines[at] != "BEGIN";
  if (parted) {
    if (tpl.syntax != TextSyntax::kPascal && !modula2) return std::nullopt;
    // fpc's long strings for the joined lines.
    if (!modula2 && lines[at++] != "{$H+}") return std::nullopt;
    std::optional<Lines> unfolded = UnfoldProcedures(modula2, lines, at);
    if (!unfolded || at != trailer_at) return std::nullopt;
    statements = std::move(*unfolded);
  } else {
    if (at < tpl.header_lines.size()) ++at;
    if (at > trailer_at) return std::nullopt;
    statements.assign(lines.begin() + static_cast<std::ptrdiff_t>(at),
                      lines.begin() + static_cast<std::ptrdiff_t>(trailer_at));
  }
  std::optional<std::string> printed;
  switch (tpl.syntax) {
    case TextSyntax::kC: printed = ReadC(statements); break;
    case TextSyntax::kPascal: printed = ReadPascal(tpl, statements); break;
    case TextSyntax::kModula2: printed = ReadModula2(statements, write_imported, parted && write_imported); break;
    case TextSyntax::kLisp: printed = ReadLisp(statements); break;
    case TextSyntax::kBatch: printed = ReadBatch(statements); break;
    case TextSyntax::kBasic: {
      std::string program;
      for (const std::string& s : statements) (program += s) += "\r\n";
      printed = RunBasic(program, tpl.numbered, false);
      break;
    }
  }
  if (!printed) return std::nullopt;
  if (!printed->empty() && printed->back() != '\n') return std::nullopt;  // a line left open
  Lines out = SplitLines(*printed, "\n");
  return out;
}

}  // namespace kestryn::testing
