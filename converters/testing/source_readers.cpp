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

// printf("...") as C reads it: the string's escapes (no trigraph, no raw
// control character or byte that is not UTF-8), then printf's format.
std::optional<std::string> ReadC(const Lines& statements) {
  std::string printed;
  for (const std::string& line : statements) {
    constexpr std::string_view kOpen = "printf(\"", kClose = "\");";
    if (line.size() < kOpen.size() + kClose.size() || line.compare(0, kOpen.size(), kOpen) != 0 ||
        line.compare(line.size() - kClose.size(), kClose.size(), kClose) != 0)
      return std::nullopt;
    const std::string_view lit(line.data() + kOpen.size(), line.size() - kOpen.size() - kClose.size());
    std::string format;
    for (std::size_t i = 0; i < lit.size(); ++i) {
      const auto c = static_cast<unsigned char>(lit[i]);
      if (c == '"') return std::nullopt;  // the literal ends early
      if (c == '?' && i + 2 < lit.size() && lit[i + 1] == '?' &&
          std::string_view("=(/)'<!>-").find(lit[i + 2]) != std::string_view::npos)
        return std::nullopt;  // a trigraph
      if (c == '\\') {
        if (++i >= lit.size()) return std::nullopt;
        const char e = lit[i];
        if (e == '\\' || e == '"' || e == '?') {
          format.push_back(e);
        } else if (e == 'n') {
          format.push_back('\n');
        } else if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int k = 0; k < 2 && i + 1 < lit.size() && lit[i + 1] >= '0' && lit[i + 1] <= '7'; ++k)
            v = v * 8 + (lit[++i] - '0');
          if (v > 255) return std::nullopt;
          format.push_back(static_cast<char>(v));
        } else {
          return std::nullopt;
        }
      } else if (c >= 0x80) {
        const std::size_t len = utf8::CharLengthAt(lit, i);
        if (len == 0) return std::nullopt;
        format.append(lit.substr(i, len));
        i += len - 1;
      } else if (RawControl(c)) {
        return std::nullopt;
      } else {
        format.push_back(static_cast<char>(c));
      }
    }
    // printf: %% is a percent sign; any other conversion reads an argument
    // that is not there. The format ends at a NUL.
    for (std::size_t i = 0; i < format.size() && format[i] != '\0'; ++i) {
      if (format[i] == '%') {
        if (i + 1 >= format.size() || format[i + 1] != '%') return std::nullopt;
        ++i;
      }
      printed.push_back(format[i]);
    }
  }
  return printed;
}

// WRITE('...') and WRITELN('...'): quoted pieces ('' an apostrophe) and
// #codes side by side; each WRITELN followed by the template's extra lines.
std::optional<std::string> ReadPascal(const SourceTemplate& tpl, const Lines& statements) {
  std::string printed;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    std::string_view s = statements[i];
    const bool newline = Take(s, "WRITELN(");
    if (!newline && !Take(s, "WRITE(")) return std::nullopt;
    bool any = false;
    while (!s.empty() && s.front() != ')') {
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

// WriteString("...") or WriteString('...'), one or more side by side on a
// line: a string holds anything but its own quote and a NUL; WriteLn; ends
// the printed line.
std::optional<std::string> ReadModula2(const Lines& statements) {
  std::string printed;
  for (const std::string& line : statements) {
    if (line == "WriteLn;") {
      printed.push_back('\n');
      continue;
    }
    std::string_view s = line;
    while (!s.empty()) {
      if (!Take(s, "WriteString(") || s.empty()) return std::nullopt;
      const char quote = s.front();
      if (quote != '"' && quote != '\'') return std::nullopt;
      const std::size_t close = s.find(quote, 1);
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view text = s.substr(1, close - 1);
      if (text.find('\0') != std::string_view::npos) return std::nullopt;
      printed.append(text);
      s.remove_prefix(close + 1);
      if (!Take(s, ");")) return std::nullopt;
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

std::optional<std::vector<std::string>> ReadGeneratedProgram(const SourceTemplate& tpl, std::string_view file) {
  if (!file.empty() && file.substr(file.size() - 2) != "\r\n") return std::nullopt;
  Lines lines = SplitLines(file, "\r\n");
  if (lines.size() < tpl.header_lines.size() + tpl.trailer_lines.size()) return std::nullopt;
  for (std::size_t i = 0; i < tpl.header_lines.size(); ++i)
    if (lines[i] != tpl.header_lines[i]) return std::nullopt;
  for (std::size_t i = 0; i < tpl.trailer_lines.size(); ++i)
    if (lines[lines.size() - tpl.trailer_lines.size() + i] != tpl.trailer_lines[i]) return std::nullopt;
  const Lines statements(lines.begin() + static_cast<std::ptrdiff_t>(tpl.header_lines.size()),
                         lines.end() - static_cast<std::ptrdiff_t>(tpl.trailer_lines.size()));
  std::optional<std::string> printed;
  switch (tpl.syntax) {
    case TextSyntax::kC: printed = ReadC(statements); break;
    case TextSyntax::kPascal: printed = ReadPascal(tpl, statements); break;
    case TextSyntax::kModula2: printed = ReadModula2(statements); break;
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
