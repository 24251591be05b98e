#include "converters/source_syntax.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/text/marks.h"
#include "platform/text/utf8.h"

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

using Block = PlainScanner::Block;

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

// The bytes a C literal in printf's format holds as they are.
bool IsPlainC(unsigned char b) {
  return (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '%' && b != '?') || b == '\t';
}

// C: a quote and a backslash take a backslash, a percent sign is doubled
// (printf), a question mark after one is escaped (no trigraph), control
// characters and bytes that are not UTF-8 are octal escapes; a NUL, which
// would end printf's format, cannot be printed.
void AppendC(std::string_view text, std::string& out, TextProblem& problem) {
  bool after_question = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run of bytes that stand for themselves goes out at once.
    std::size_t run = i;
    while (run < text.size() && IsPlainC(static_cast<unsigned char>(text[run]))) ++run;
    if (run > i) {
      out.append(text.substr(i, run - i));
      after_question = false;
      i = run;
      if (i == text.size()) break;
    }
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

namespace {

using SignedBlock = signed char __attribute__((vector_size(16)));

// The lanes of a block where hit is set, one bit each from lane 0 up.
unsigned LaneMask(PlainScanner::Block hit) {
#if defined(__SSE2__)
  return static_cast<unsigned>(
      __builtin_ia32_pmovmskb128(reinterpret_cast<__attribute__((vector_size(16))) char>(hit)));
#else
  unsigned mask = 0;
  for (std::size_t i = 0; i < sizeof hit; ++i)
    if (hit[i]) mask |= 1u << i;
  return mask;
#endif
}

// The bytes that stop a run in a block, by which ranges the language
// escapes: C0 controls and bytes from 128 (one signed compare finds both),
// C0 controls alone, or neither (then the line ends are looked for too).
enum class Ranges { kControlsAndHigh, kControls, kHigh, kNone };

// The lanes of block b that stop a run: one of the language's five bytes
// (w[0] to w[4]), a byte of the ranges it escapes, or, when the ranges do
// not take them in, a line end (w[5] to w[8]). For blocks of 16 and of 32
// bytes alike (given back through hit: a 32-byte vector returned by value
// would not be passed the same way in and out of the AVX2 code).
template <Ranges kRanges, typename V, typename Signed>
[[gnu::always_inline]] inline void StopLanes(const V& b, const V (&w)[9], V& hit) {
  hit = (b == w[0]) | (b == w[1]) | (b == w[2]) | (b == w[3]) | (b == w[4]);
  if constexpr (kRanges == Ranges::kControlsAndHigh) {
    hit |= reinterpret_cast<V>(reinterpret_cast<Signed>(b) < 0x20);
  } else if constexpr (kRanges == Ranges::kControls) {
    hit |= (b & 0xE0) == 0;
  } else {
    hit |= (b == w[5]) | (b == w[6]) | (b == w[7]) | (b == w[8]);
    if constexpr (kRanges == Ranges::kHigh) hit |= reinterpret_cast<V>(reinterpret_cast<Signed>(b) < 0);
  }
}

using StopBytes = unsigned char[9][32];

// The stop bytes as blocks of 16 or 32 lanes, each loaded on its own (not
// in a loop), so that they stay in registers.
template <typename V, std::size_t... k>
[[gnu::always_inline]] inline void LoadStops(const StopBytes& stops, V (&w)[9], std::index_sequence<k...>) {
  (std::memcpy(&w[k], stops[k], sizeof(V)), ...);
}

template <Ranges kRanges>
std::size_t ScanRun(const char* p, std::size_t n, const StopBytes& stops, const bool (&stop)[256]) {
  Block w[9];
  LoadStops(stops, w, std::make_index_sequence<9>{});
  const auto hits = [&w](const char* at) {
    Block b;
    std::memcpy(&b, at, sizeof b);
    Block hit;
    StopLanes<kRanges, Block, SignedBlock>(b, w, hit);
    return hit;
  };
  std::size_t i = 0;
  // Two blocks at a time; the first lane that stops, once one does.
  for (; i + 2 * sizeof(Block) <= n; i += 2 * sizeof(Block)) {
    const Block first = hits(p + i), second = hits(p + i + sizeof(Block));
    if (LaneMask(first | second) == 0) continue;
    const unsigned mask = LaneMask(first) | (LaneMask(second) << sizeof(Block));
    return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i + sizeof(Block) <= n; i += sizeof(Block))
    if (const unsigned mask = LaneMask(hits(p + i))) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  while (i < n && !stop[static_cast<unsigned char>(p[i])]) ++i;
  return i;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KESTRYN_WIDE_SCAN 1
// The same scan 32 bytes at a time, for processors with AVX2 (chosen when
// the scanner is made); what is left of n goes to the 16-byte scan.
using WideBlock = unsigned char __attribute__((vector_size(32)));
using SignedWideBlock = signed char __attribute__((vector_size(32)));

template <Ranges kRanges>
__attribute__((target("avx2"))) std::size_t ScanRunWide(const char* p, std::size_t n, const StopBytes& stops,
                                                        const bool (&stop)[256]) {
  WideBlock wide[9];
  LoadStops(stops, wide, std::make_index_sequence<9>{});
  const auto lanes = [&wide](const char* at) __attribute__((target("avx2"))) {
    WideBlock b;
    std::memcpy(&b, at, sizeof b);
    WideBlock hit;
    StopLanes<kRanges, WideBlock, SignedWideBlock>(b, wide, hit);
    return static_cast<std::uint32_t>(
        __builtin_ia32_pmovmskb256(reinterpret_cast<__attribute__((vector_size(32))) char>(hit)));
  };
  std::size_t i = 0;
  // Two blocks at a time, as the 16-byte scan does.
  for (; i + 2 * sizeof(WideBlock) <= n; i += 2 * sizeof(WideBlock)) {
    const std::uint64_t mask = lanes(p + i) | (std::uint64_t{lanes(p + i + sizeof(WideBlock))} << 32);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctzll(mask));
  }
  return i + ScanRun<kRanges>(p + i, n - i, stops, stop);
}
#endif

}  // namespace

PlainScanner::PlainScanner(TextSyntax syntax, ScanWidth width) : syntax_(syntax) {
  const Specials sp = SpecialsOf(syntax);
  ranges_ = sp.controls && sp.high ? 0 : sp.controls ? 1 : sp.high ? 2 : 3;
#ifdef KESTRYN_WIDE_SCAN
  wide_ = width == ScanWidth::kWidest && __builtin_cpu_supports("avx2");
#else
  (void)width;
#endif
  const unsigned char ends[] = {10, 13, kEndMark, kLineEnd};
  for (std::size_t i = 0; i < 9; ++i) std::memset(stops_[i], i < 5 ? sp.bytes[i] : ends[i - 5], sizeof stops_[i]);
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    bool stop =
        (sp.controls && c < 0x20) || (sp.high && c >= 0x80) || c == 10 || c == 13 || c == kEndMark || c == kLineEnd;
    for (unsigned char x : sp.bytes) stop = stop || c == x;
    stop_[b] = stop;
  }
}

std::size_t PlainScanner::PlainRun(const char* p, std::size_t n) const {
#ifdef KESTRYN_WIDE_SCAN
  if (wide_) {
    switch (ranges_) {
      case 0: return ScanRunWide<Ranges::kControlsAndHigh>(p, n, stops_, stop_);
      case 1: return ScanRunWide<Ranges::kControls>(p, n, stops_, stop_);
      case 2: return ScanRunWide<Ranges::kHigh>(p, n, stops_, stop_);
      default: return ScanRunWide<Ranges::kNone>(p, n, stops_, stop_);
    }
  }
#endif
  switch (ranges_) {
    case 0: return ScanRun<Ranges::kControlsAndHigh>(p, n, stops_, stop_);
    case 1: return ScanRun<Ranges::kControls>(p, n, stops_, stop_);
    case 2: return ScanRun<Ranges::kHigh>(p, n, stops_, stop_);
    default: return ScanRun<Ranges::kNone>(p, n, stops_, stop_);
  }
}

bool PlainScanner::PlainBatchLine(std::string_view text) const {
  return text.size() <= kBatchTextBudget && !NeedsEchoDot(text);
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
