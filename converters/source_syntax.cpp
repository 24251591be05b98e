#include "converters/source_syntax.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/marks.h"
#include "platform/utf8.h"

namespace kestryn {
namespace {

// A DOS command line holds 127 characters; "echo " takes five of them.
constexpr std::size_t kBatchTextBudget = 127 - 5;
// A BASIC program line holds 255 characters; the number, "PRINT" and the
// quotes take at most fifteen of them.
constexpr std::size_t kBasicTextBudget = 240;

// The bytes a language's literal cannot hold as they are: the C0 controls
// (when controls), the bytes from 128 (when high: they are checked as
// UTF-8), and up to five more. The line-end bytes never reach here.
struct Specials {
  bool controls;
  bool high;
  std::array<unsigned char, 5> bytes;
};

constexpr Specials SpecialsOf(TextSyntax syntax) {
  switch (syntax) {
    case TextSyntax::kModula2: return {false, false, {'"', '\'', 0, 0, 0}};
    case TextSyntax::kPascal: return {true, false, {'\'', 127, 127, 127, 127}};
    case TextSyntax::kC: return {true, true, {'"', '\\', '%', '?', 127}};
    case TextSyntax::kLisp: return {false, true, {'"', '\\', '"', '"', '"'}};
    case TextSyntax::kBasic: return {true, false, {'"', 127, 127, 127, 127}};
    case TextSyntax::kBatch: return {true, false, {'%', '<', '>', '|', '%'}};
  }
  return {true, true, {0, 0, 0, 0, 0}};
}

using Block = unsigned char __attribute__((vector_size(16)));

Block Splat(unsigned char v) {
  Block b;
  for (std::size_t i = 0; i < sizeof b; ++i) b[i] = v;
  return b;
}

// Whether any byte of text is special to the language: 16 bytes at a time
// compared at once, the rest one by one.
bool AnySpecial(std::string_view text, const Specials& sp) {
  const Block c0 = Splat(sp.bytes[0]), c1 = Splat(sp.bytes[1]), c2 = Splat(sp.bytes[2]), c3 = Splat(sp.bytes[3]),
              c4 = Splat(sp.bytes[4]);
  const Block below = Splat(sp.controls ? 0x20 : 0);
  const Block above = Splat(sp.high ? 0x7F : 0xFF);
  std::size_t i = 0;
  for (; i + sizeof(Block) <= text.size(); i += sizeof(Block)) {
    Block b;
    std::memcpy(&b, text.data() + i, sizeof b);
    const auto hit = (b < below) | (b > above) | (b == c0) | (b == c1) | (b == c2) | (b == c3) | (b == c4);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) return true;
  }
  for (; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((sp.controls && b < 0x20) || (sp.high && b >= 0x80)) return true;
    for (unsigned char s : sp.bytes)
      if (b == s) return true;
  }
  return false;
}

bool IsControl(unsigned char b) { return b < 0x20 || b == 127; }

void Note(TextProblem& problem, TextProblem::Kind kind, unsigned char byte) {
  if (!problem) problem = TextProblem{kind, byte};
}

void AppendDecimal(unsigned n, std::string& out) {
  char digits[4];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(digits[--len]);
}

// C: a quote and a backslash take a backslash, a percent sign is doubled
// (printf), a question mark after one is escaped (no trigraph), control
// characters and bytes that are not UTF-8 are octal escapes; a NUL, which
// would end printf's format, cannot be printed.
void AppendC(std::string_view text, std::string& out, TextProblem& problem) {
  bool after_question = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == 0) {
      Note(problem, TextProblem::Kind::kNul, b);
      b = '?';
    }
    if (b == '?') {
      out.append(after_question ? "\\?" : "?");
      after_question = true;
      continue;
    }
    after_question = false;
    if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b == '%') {
      out.append("%%");
    } else if ((IsControl(b) && b != '\t') || (b >= 0x80 && utf8::CharLengthAt(text, i) == 0)) {
      const char octal[] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                            static_cast<char>('0' + (b & 7))};
      out.append(octal, sizeof octal);
    } else if (b >= 0x80) {
      const std::size_t len = utf8::CharLengthAt(text, i);
      out.append(text.substr(i, len));
      i += len - 1;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
}

// Pascal: an apostrophe is doubled; a control character is its #code
// between the literal's pieces.
void AppendPascal(std::string_view text, std::string& out) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\'') {
      out.append("''");
    } else if (IsControl(b) && b != '\t') {
      out.append("'#");
      AppendDecimal(b, out);
      out.push_back('\'');
    } else {
      out.push_back(c);
    }
  }
}

// LISP: a quote and a backslash take a backslash; the reader takes every
// other character as it is, but the source must be UTF-8.
void AppendLisp(std::string_view text, std::string& out, TextProblem& problem) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b >= 0x80) {
      const std::size_t len = utf8::CharLengthAt(text, i);
      if (len == 0) {
        Note(problem, TextProblem::Kind::kNotUtf8, b);
        out.push_back('?');
      } else {
        out.append(text.substr(i, len));
        i += len - 1;
      }
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
}

// Modula-2 strings have no escape: a string is quoted with the quote that
// it does not hold, and a line that holds both is printed by several
// WriteString statements, each quoted with the other quote. A NUL would end
// the string.
void AppendModula2(const SourceTemplate& tpl, std::string_view text, std::string& out, TextProblem& problem) {
  // The template's "WriteString(" and ");" around the quotes.
  const std::string_view open = tpl.line_prefix.substr(0, tpl.line_prefix.size() - 1);
  const std::string_view close = tpl.line_suffix.substr(1);
  const std::size_t first_quote = text.find_first_of("\"'");
  char quote = first_quote != std::string_view::npos && text[first_quote] == '"' ? '\'' : '"';
  out.append(open);
  out.push_back(quote);
  for (char c : text) {
    if (c == quote) {
      out.push_back(quote);
      out.append(close);
      out.append(open);
      quote = quote == '"' ? '\'' : '"';
      out.push_back(quote);
    } else if (c == '\0') {
      Note(problem, TextProblem::Kind::kNul, 0);
      c = '?';
    }
    out.push_back(c);
  }
  out.push_back(quote);
  out.append(close);
}

// A DOS batch file: a percent sign is doubled; the command interpreter has
// no way to echo <, > and | (they redirect and pipe), nor the control
// characters it drops from a line (all but backspace, tab and Esc), nor a
// NUL: each becomes '?'.
void AppendBatch(std::string_view text, std::string& out, TextProblem& problem) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '%') {
      out.append("%%");
    } else if (b == '<' || b == '>' || b == '|' || (b < 0x20 && b != 8 && b != 9 && b != 27)) {
      Note(problem, TextProblem::Kind::kBatchChar, b);
      out.push_back('?');
    } else {
      out.push_back(c);
    }
  }
}

// "echo." prints its text whatever it is; "echo " would show the echo
// state for an empty or blank text, switch echo on or off for "on" and
// "off", and show echo's help for "/?".
bool NeedsEchoDot(std::string_view echoed) {
  const std::size_t start = echoed.find_first_not_of(" \t");
  if (start == std::string_view::npos) return true;
  std::string_view word = echoed.substr(start);
  if (word.substr(0, 2) == "/?") return true;
  word = word.substr(0, word.find_last_not_of(" \t") + 1);
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "on" || lower == "off";
}

// How many bytes an escaped byte takes in a BASIC or batch literal, where a
// line's length is bounded.
std::size_t EscapedSize(TextSyntax syntax, unsigned char b) {
  if (syntax == TextSyntax::kBatch) return b == '%' ? 2 : 1;
  if (b == '"') return 10;  // "CHR$(34)"
  if (IsControl(b) && b != '\t') return b < 10 ? 9 : b < 100 ? 10 : 11;
  return 1;
}

// How much of text the next statement takes.
std::size_t PieceLength(const SourceTemplate& tpl, std::string_view text) {
  if (tpl.syntax == TextSyntax::kLisp) return text.size();  // one string of any length
  std::size_t n = std::min(text.size(), kLinePiece);
  if (tpl.syntax == TextSyntax::kBatch || tpl.syntax == TextSyntax::kBasic) {
    const std::size_t budget = tpl.syntax == TextSyntax::kBatch ? kBatchTextBudget : kBasicTextBudget;
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
      used += EscapedSize(tpl.syntax, static_cast<unsigned char>(text[i]));
      if (used > budget) {
        n = i;
        break;
      }
    }
  }
  return n < text.size() ? utf8::CutBefore(text, n) : n;
}

void WriteLines(std::span<const std::string_view> lines, std::string& out) {
  for (std::string_view l : lines) {
    out.append(l);
    out.append(kCrLf);
  }
}

}  // namespace

std::string TextProblem::Text() const {
  auto hex = [this] {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
  };
  switch (kind) {
    case Kind::kNone: return "";
    case Kind::kNul: return "a NUL cannot be printed in this language";
    case Kind::kNotUtf8: return "byte " + hex() + " is not UTF-8, which LISP reads";
    case Kind::kBatchChar:
      if (byte == '<' || byte == '>' || byte == '|')
        return std::string("a batch file cannot echo '") + static_cast<char>(byte) + "'";
      return "a batch file cannot echo the control character " + hex();
    case Kind::kBatchTooLong: return "longer than a DOS command line, printed as several lines";
  }
  return "";
}

bool IsPlainLine(const SourceTemplate& tpl, std::string_view text) {
  if (text.size() > kLinePiece || AnySpecial(text, SpecialsOf(tpl.syntax))) return false;
  if (tpl.syntax == TextSyntax::kBatch) return text.size() <= kBatchTextBudget && !NeedsEchoDot(text);
  return true;
}

std::size_t WritePiece(const SourceTemplate& tpl, std::string_view text, bool first, bool line_ends, std::string& out,
                       TextProblem& problem) {
  const std::size_t n = PieceLength(tpl, text);
  const std::string_view piece = text.substr(0, n);
  const bool last = line_ends && n == text.size();
  switch (tpl.syntax) {
    case TextSyntax::kLisp:
      // One PRINT of one string, whatever the line's length.
      if (first) out.append(tpl.line_prefix);
      AppendLisp(piece, out, problem);
      if (last) {
        out.append(tpl.line_suffix);
        out.append(kCrLf);
      }
      break;
    case TextSyntax::kModula2:
      AppendModula2(tpl, piece, out, problem);
      out.append(kCrLf);
      break;
    case TextSyntax::kBatch: {
      if (!(first && last)) Note(problem, TextProblem::Kind::kBatchTooLong, 0);
      std::string echoed;
      AppendBatch(piece, echoed, problem);
      out.append(NeedsEchoDot(echoed) ? "echo." : tpl.line_prefix);
      out.append(echoed);
      out.append(kCrLf);
      break;
    }
    default:
      out.append(last ? tpl.line_prefix : tpl.continued_prefix);
      if (tpl.syntax == TextSyntax::kC)
        AppendC(piece, out, problem);
      else if (tpl.syntax == TextSyntax::kPascal)
        AppendPascal(piece, out);
      else
        AppendBasicText(piece, out);
      out.append(last ? tpl.line_suffix : tpl.continued_suffix);
      out.append(kCrLf);
      break;
  }
  if (last) WriteLines(tpl.extra_lines, out);
  return n;
}

void AppendBasicText(std::string_view text, std::string& out) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || (IsControl(b) && b != '\t')) {
      out.append("\"CHR$(");
      AppendDecimal(b, out);
      out.append(")\"");
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace kestryn
