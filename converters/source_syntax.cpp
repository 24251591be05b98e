#include "converters/source_syntax.h"

#include <algorithm>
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
// A C function call may have 31 arguments in every compiler C89 allows:
// the format and a 0 for each NUL it prints (%c).
constexpr std::size_t kMostNulsPerPrintf = 30;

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

constexpr bool IsControl(unsigned char b) { return b < 0x20 || b == 127; }

// Generated text written straight into a buffer that has room for it.
struct RawOut {
  char* base;
  char* p;
  void push_back(char c) { *p++ = c; }
  void append(const char* s, std::size_t n) {
    std::memcpy(p, s, n);
    p += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
};

// What has been written, for a look back at it.
std::size_t SizeOf(const std::string& out) { return out.size(); }
std::size_t SizeOf(const RawOut& out) { return static_cast<std::size_t>(out.p - out.base); }
char* DataOf(std::string& out) { return out.data(); }
char* DataOf(RawOut& out) { return out.base; }

template <typename Out>
void AppendDecimal(unsigned n, Out& out) {
  char digits[4];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(digits[--len]);
}

// A table of the bytes a language's literal holds as they are.
struct ByteTable {
  bool plain[256];
};

constexpr ByteTable PlainBytes(TextSyntax syntax) {
  ByteTable t{};
  const Specials sp = SpecialsOf(syntax);
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    bool plain = !(sp.controls && IsControl(c) && c != '\t') && !(sp.high && c >= 0x80);
    for (unsigned char x : sp.bytes) plain = plain && c != x;
    t.plain[b] = plain;
  }
  return t;
}

constexpr ByteTable kPlainC = PlainBytes(TextSyntax::kC);
constexpr ByteTable kPlainPascal = PlainBytes(TextSyntax::kPascal);
constexpr ByteTable kPlainLisp = PlainBytes(TextSyntax::kLisp);
constexpr ByteTable kPlainBasic = PlainBytes(TextSyntax::kBasic);
constexpr ByteTable kPlainBatch = PlainBytes(TextSyntax::kBatch);

// The scanner of each syntax's plain runs, made once.
const PlainScanner& ScannerOf(TextSyntax syntax);

// The length of the run of bytes from i that stand for themselves: the
// scanner's runs (16 or 32 bytes at a time), and the bytes it stops at that
// the language holds as they are all the same (a tab, a Modula-2 control).
std::size_t RunAt(std::string_view text, std::size_t i, const ByteTable& t, TextSyntax syntax) {
  const PlainScanner& scanner = ScannerOf(syntax);
  std::size_t run = i;
  for (;;) {
    run += scanner.PlainRun(text.data() + run, text.size() - run);
    if (run < text.size() && t.plain[static_cast<unsigned char>(text[run])]) {
      ++run;
      continue;
    }
    return run - i;
  }
}

// Copies text to out: the runs of bytes that stand for themselves at once,
// every other byte through escape(i), which appends its form and gives how
// many bytes of text it took.
template <typename Out, typename Escape>
void AppendEscaped(std::string_view text, const ByteTable& plain, TextSyntax syntax, Out& out, Escape escape) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t run = RunAt(text, i, plain, syntax)) {
      out.append(text.data() + i, run);
      i += run;
      if (i == text.size()) break;
    }
    i += escape(i);
  }
}

// C: a quote and a backslash take a backslash, a percent sign is doubled
// (printf), a question mark after one is escaped (no trigraph), control
// characters and bytes that are not UTF-8 are octal escapes; a NUL, which
// would end printf's format, is a %c whose argument is 0 (counted in nuls).
template <typename Out>
void AppendC(std::string_view text, Out& out, std::size_t& nuls) {
  const auto octal = [&out](unsigned char b) {
    const char digits[] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                           static_cast<char>('0' + (b & 7))};
    out.append(digits, sizeof digits);
  };
  AppendEscaped(text, kPlainC, TextSyntax::kC, out, [&](std::size_t i) -> std::size_t {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '?') {
      // A question mark right after one is escaped, so that no two make a trigraph.
      if (i > 0 && text[i - 1] == '?') out.push_back('\\');
      out.push_back('?');
    } else if (b == 0) {
      out.append("%c", 2);
      ++nuls;
    } else if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b == '%') {
      out.append("%%", 2);
    } else if (const std::size_t len = b >= 0x80 ? utf8::CharLengthAt(text, i) : 0) {
      out.append(text.data() + i, len);
      return len;
    } else {
      octal(b);
    }
    return 1;
  });
}

// Pascal: an apostrophe is doubled; a control character is its #code
// between the literal's pieces.
template <typename Out>
void AppendPascal(std::string_view text, Out& out) {
  AppendEscaped(text, kPlainPascal, TextSyntax::kPascal, out, [&](std::size_t i) -> std::size_t {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\'') {
      out.append("''", 2);
    } else {
      out.append("'#", 2);
      AppendDecimal(b, out);
      out.push_back('\'');
    }
    return 1;
  });
}

// LISP: a quote and a backslash take a backslash; the reader takes every
// other character as it is, but the source must be UTF-8.
template <typename Out>
void AppendLisp(std::string_view text, Out& out, TextProblem& problem) {
  AppendEscaped(text, kPlainLisp, TextSyntax::kLisp, out, [&](std::size_t i) -> std::size_t {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (const std::size_t len = utf8::CharLengthAt(text, i)) {
      out.append(text.data() + i, len);
      return len;
    } else {
      problem.Note(TextProblem::Kind::kNotUtf8, b);
      out.push_back('?');
    }
    return 1;
  });
}

// BASIC: a quote or a control character (but a tab) is its CHR$ between
// two quotes of its own.
template <typename Out>
void AppendBasic(std::string_view text, Out& out) {
  AppendEscaped(text, kPlainBasic, TextSyntax::kBasic, out, [&](std::size_t i) -> std::size_t {
    out.append("\"CHR$(", 6);
    AppendDecimal(static_cast<unsigned char>(text[i]), out);
    out.append(")\"", 2);
    return 1;
  });
}

// Modula-2 strings have no escape: a literal is quoted with the quote it
// does not hold, and where the text holds both, the literals quoted each
// way are joined by + into one string. A NUL would end the string: it is
// a Write(CHR(0)) of its own between WriteStrings (or, where Write is not
// imported, a '?').
template <typename Out>
void AppendModula2Literals(std::string_view text, Out& out, bool nul_as_question) {
  const std::size_t first_quote = text.find_first_of("\"'");
  char quote = first_quote != std::string_view::npos && text[first_quote] == '"' ? '\'' : '"';
  out.push_back(quote);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && text[run] != quote && !(nul_as_question && text[run] == '\0')) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;
    if (text[i] == '\0') {
      out.push_back('?');
      ++i;
      continue;
    }
    // The other quote from here on.
    out.push_back(quote);
    out.append(" + ", 3);
    quote = quote == '"' ? '\'' : '"';
    out.push_back(quote);
  }
  out.push_back(quote);
}

template <typename Out>
void AppendModula2(const SourceTemplate& tpl, std::string_view text, Out& out, TextProblem& problem,
                   bool nul_statement) {
  // The template's "WriteString(" and ");" around the quotes.
  const std::string_view open = tpl.line_prefix.substr(0, tpl.line_prefix.size() - 1);
  const std::string_view close = tpl.line_suffix.substr(1);
  if (!nul_statement) {
    if (text.find('\0') != std::string_view::npos) problem.Note(TextProblem::Kind::kNul, 0);
    out.append(open);
    AppendModula2Literals(text, out, true);
    out.append(close);
    return;
  }
  bool any = false;
  std::size_t i = 0;
  for (;;) {
    std::size_t end = text.find('\0', i);
    if (end == std::string_view::npos) end = text.size();
    if (end > i || (!any && end == text.size())) {
      out.append(open);
      AppendModula2Literals(text.substr(i, end - i), out, false);
      out.append(close);
    }
    any = true;
    if (end == text.size()) break;
    out.append("Write(CHR(0));", 14);
    i = end + 1;
    if (i == text.size()) break;
  }
}

// "echo." prints its text whatever it is; "echo " would show the echo
// state for an empty or blank text, switch echo on or off for "on" and
// "off", and show echo's help for "/?".
bool NeedsEchoDot(std::string_view echoed) {
  // The common case at once: a text that begins with a word not "on" or
  // "off".
  if (!echoed.empty() && echoed[0] != ' ' && echoed[0] != '\t' && echoed[0] != '/' && echoed[0] != 'o' &&
      echoed[0] != 'O')
    return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t start = 0, end = echoed.size();
  while (start < end && blank(echoed[start])) ++start;
  if (start == end) return true;
  if (echoed.substr(start, 2) == "/?") return true;
  while (end > start && blank(echoed[end - 1])) --end;
  if (end - start != 2 && end - start != 3) return false;
  char lower[3];
  for (std::size_t i = start; i < end; ++i)
    lower[i - start] = static_cast<char>(echoed[i] >= 'A' && echoed[i] <= 'Z' ? echoed[i] - 'A' + 'a' : echoed[i]);
  const std::string_view w(lower, end - start);
  return w == "on" || w == "off";
}

// A DOS batch file: a percent sign is doubled; the command interpreter has
// no way to echo <, > and | (they redirect and pipe), nor the control
// characters it drops from a line (all but backspace, tab and Esc), nor a
// NUL: each becomes '?'.
template <typename Out>
void AppendBatch(std::string_view text, Out& out, TextProblem& problem) {
  AppendEscaped(text, kPlainBatch, TextSyntax::kBatch, out, [&](std::size_t i) -> std::size_t {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '%') {
      out.append("%%", 2);
    } else if (b == 8 || b == 9 || b == 27 || b == 127) {
      out.push_back(static_cast<char>(b));
    } else {
      problem.Note(TextProblem::Kind::kBatchChar, b);
      out.push_back('?');
    }
    return 1;
  });
}

// How many bytes an escaped byte takes in a BASIC or batch literal, where a
// line's length is bounded.
std::size_t EscapedSize(TextSyntax syntax, unsigned char b) {
  if (syntax == TextSyntax::kBatch) return b == '%' ? 2 : 1;
  if (b == '"') return 10;  // "CHR$(34)"
  if (IsControl(b) && b != '\t') return b < 10 ? 9 : b < 100 ? 10 : 11;
  return 1;
}

// How much of text the next statement takes: at most kLinePiece bytes (a
// LISP string's pieces too), fewer where a line's length or a call's
// arguments are bounded, cut before a UTF-8 character.
std::size_t PieceLength(const SourceTemplate& tpl, std::string_view text) {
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
  } else if (tpl.syntax == TextSyntax::kC) {
    std::size_t nuls = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, 0, text.data() + n - p)));) {
      if (++nuls > kMostNulsPerPrintf) {
        n = static_cast<std::size_t>(p - text.data());
        break;
      }
      ++p;
    }
  }
  return n < text.size() ? utf8::CutBefore(text, n) : n;
}

template <typename Out>
void WriteLines(std::span<const std::string_view> lines, Out& out) {
  for (std::string_view l : lines) {
    out.append(l);
    out.append(kCrLf);
  }
}

// The bytes of a problem, for its text: a printable one quoted, any other
// by its code.
std::string ByteList(std::string_view bytes, bool quoted, std::string_view last_joint) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string list;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) list += i + 1 == bytes.size() ? last_joint : ", ";
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (quoted && b >= 0x20 && b < 0x7F) {
      ((list += '\'') += static_cast<char>(b)) += '\'';
    } else {
      ((list += "0x") += kDigits[b >> 4]) += kDigits[b & 15];
    }
  }
  return list;
}

}  // namespace

void TextProblem::Note(Kind k, unsigned char byte) {
  if (kind == Kind::kNone) kind = k;
  switch (k) {
    case Kind::kNul: nul = true; break;
    case Kind::kBatchTooLong: too_long = true; break;
    case Kind::kNotUtf8: not_utf8 = true; [[fallthrough]];
    case Kind::kBatchChar:
      if (bytes.find(static_cast<char>(byte)) == std::string::npos) bytes.push_back(static_cast<char>(byte));
      break;
    case Kind::kNone: break;
  }
}

std::string TextProblem::Text() const {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (!text.empty()) text += "; ";
    text += part;
  };
  if (!bytes.empty()) {
    if (not_utf8)
      add((bytes.size() == 1 ? "byte " : "bytes ") + ByteList(bytes, false, " and ") +
          (bytes.size() == 1 ? " is" : " are") + " not UTF-8, which LISP reads: printed as '?'");
    else
      add("a batch file cannot echo " + ByteList(bytes, true, " or ") + ": printed as '?'");
  }
  if (nul) add("a NUL cannot be printed here: printed as '?'");
  if (too_long) add("longer than a DOS command line: printed as several lines");
  return text;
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

template <Ranges kRanges>
void Masks64(const char* p, std::size_t count, const StopBytes& stops, std::uint64_t* masks) {
  Block w[9];
  LoadStops(stops, w, std::make_index_sequence<9>{});
  for (std::size_t i = 0; i < count; ++i, p += 64) {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      Block b;
      std::memcpy(&b, p + k * sizeof b, sizeof b);
      Block hit;
      StopLanes<kRanges, Block, SignedBlock>(b, w, hit);
      mask |= std::uint64_t{LaneMask(hit)} << (k * sizeof b);
    }
    masks[i] = mask;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KESTRYN_WIDE_SCAN 1
// The same scan 32 bytes at a time, for processors with AVX2 (chosen when
// the scanner is made); what is left of n goes to the 16-byte scan.
using WideBlock = unsigned char __attribute__((vector_size(32)));
using SignedWideBlock = signed char __attribute__((vector_size(32)));

// The stop bytes among the 64 at p, one bit each from bit 0 up, as two
// blocks of 32.
template <Ranges kRanges>
[[gnu::always_inline]] inline __attribute__((target("avx2"))) std::uint64_t WideWindowMask(const char* p,
                                                                                           const WideBlock (&wide)[9]) {
  const auto lanes = [&wide](const char* at) __attribute__((target("avx2"))) {
    WideBlock b;
    std::memcpy(&b, at, sizeof b);
    WideBlock hit;
    StopLanes<kRanges, WideBlock, SignedWideBlock>(b, wide, hit);
    return static_cast<std::uint32_t>(
        __builtin_ia32_pmovmskb256(reinterpret_cast<__attribute__((vector_size(32))) char>(hit)));
  };
  return lanes(p) | (std::uint64_t{lanes(p + sizeof(WideBlock))} << 32);
}

template <Ranges kRanges>
__attribute__((target("avx2"))) std::size_t ScanRunWide(const char* p, std::size_t n, const StopBytes& stops,
                                                        const bool (&stop)[256]) {
  WideBlock wide[9];
  LoadStops(stops, wide, std::make_index_sequence<9>{});
  std::size_t i = 0;
  // Two blocks at a time, as the 16-byte scan does.
  for (; i + 2 * sizeof(WideBlock) <= n; i += 2 * sizeof(WideBlock)) {
    const std::uint64_t mask = WideWindowMask<kRanges>(p + i, wide);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctzll(mask));
  }
  return i + ScanRun<kRanges>(p + i, n - i, stops, stop);
}

template <Ranges kRanges>
__attribute__((target("avx2"))) void Masks64Wide(const char* p, std::size_t count, const StopBytes& stops,
                                                 std::uint64_t* masks) {
  WideBlock wide[9];
  LoadStops(stops, wide, std::make_index_sequence<9>{});
  for (std::size_t i = 0; i < count; ++i, p += 64) masks[i] = WideWindowMask<kRanges>(p, wide);
}
#endif

}  // namespace

void PlainScanner::StopMasks(const char* p, std::size_t count, std::uint64_t* masks) const {
#ifdef KESTRYN_WIDE_SCAN
  if (wide_) {
    switch (ranges_) {
      case 0: return Masks64Wide<Ranges::kControlsAndHigh>(p, count, stops_, masks);
      case 1: return Masks64Wide<Ranges::kControls>(p, count, stops_, masks);
      case 2: return Masks64Wide<Ranges::kHigh>(p, count, stops_, masks);
      default: return Masks64Wide<Ranges::kNone>(p, count, stops_, masks);
    }
  }
#endif
  switch (ranges_) {
    case 0: return Masks64<Ranges::kControlsAndHigh>(p, count, stops_, masks);
    case 1: return Masks64<Ranges::kControls>(p, count, stops_, masks);
    case 2: return Masks64<Ranges::kHigh>(p, count, stops_, masks);
    default: return Masks64<Ranges::kNone>(p, count, stops_, masks);
  }
}

namespace {

const PlainScanner& ScannerOf(TextSyntax syntax) {
  static const PlainScanner scanners[] = {PlainScanner(TextSyntax::kModula2), PlainScanner(TextSyntax::kPascal),
                                          PlainScanner(TextSyntax::kC),       PlainScanner(TextSyntax::kLisp),
                                          PlainScanner(TextSyntax::kBasic),   PlainScanner(TextSyntax::kBatch)};
  return scanners[static_cast<int>(syntax)];
}

}  // namespace

PlainScanner::PlainScanner(TextSyntax syntax, ScanWidth width) : syntax_(syntax) {
  Specials sp = SpecialsOf(syntax);
  // Modula-2's runs stop at every control character too (a NUL among
  // them): one range compare instead of the line ends' four; and at '~'
  // and '^', the first separator and quote stand-in of a long program's
  // joined strings, which a plain line then never holds. A line with one
  // of them goes the longer way, found plain there.
  if (syntax == TextSyntax::kModula2) sp = {true, false, {'"', '\'', '~', '^', '"'}};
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

FixedForms::FixedForms(TextSyntax syntax) {
  // Modula-2's quotes change the literal around them: no byte of it has a
  // form of its own.
  if (syntax == TextSyntax::kModula2) return;
  const PlainScanner& scanner = ScannerOf(syntax);
  for (int i = 1; i < 0x80; ++i) {
    const auto b = static_cast<unsigned char>(i);
    if (!scanner.IsStop(static_cast<char>(b)) || b == 10 || b == 13 || b == kEndMark || b == kLineEnd) continue;
    const char byte = static_cast<char>(b);
    const std::string_view text(&byte, 1);
    std::string form;
    TextProblem problem;
    std::size_t nuls = 0;
    switch (syntax) {
      case TextSyntax::kC: AppendC(text, form, nuls); break;
      case TextSyntax::kPascal: AppendPascal(text, form); break;
      case TextSyntax::kLisp: AppendLisp(text, form, problem); break;
      case TextSyntax::kBasic: AppendBasic(text, form); break;
      case TextSyntax::kBatch: AppendBatch(text, form, problem); break;
      case TextSyntax::kModula2: break;
    }
    if (!problem && nuls == 0 && !form.empty()) Set(b, form);
  }
  guard_trigraphs_ = syntax == TextSyntax::kC;
  checks_echo_ = syntax == TextSyntax::kBatch;
  budget_ = syntax == TextSyntax::kBatch ? kBatchTextBudget : syntax == TextSyntax::kBasic ? kBasicTextBudget : 0;
}

void FixedForms::Set(unsigned char b, std::string_view form) {
  // A longer form is left to the longer way.
  if (form.size() > kMostFormBytes) return;
  std::memcpy(forms_[b], form.data(), form.size());
  sizes_[b] = static_cast<unsigned char>(form.size());
}

namespace {

template <typename Out>
std::size_t WritePieceTo(const SourceTemplate& tpl, std::string_view text, PieceSpot at, Out& out,
                         TextProblem& problem) {
  const std::size_t n = PieceLength(tpl, text);
  const std::string_view piece = text.substr(0, n);
  const bool last = at.line_ends && n == text.size();
  switch (tpl.syntax) {
    case TextSyntax::kLisp:
      // One PRINT of one string, whatever the line's length.
      if (at.first) out.append(tpl.line_prefix);
      AppendLisp(piece, out, problem);
      if (last) {
        out.append(tpl.line_suffix);
        out.append(kCrLf);
      }
      break;
    case TextSyntax::kModula2:
      AppendModula2(tpl, piece, out, problem, at.nul_statement);
      out.append(kCrLf);
      break;
    case TextSyntax::kBatch: {
      if (!(at.first && last)) problem.Note(TextProblem::Kind::kBatchTooLong, 0);
      // "echo " and "echo." are as long: the one the text needs is known
      // once the text is written.
      static_assert(std::string_view("echo.").size() == 5);
      out.append(tpl.line_prefix);
      const std::size_t start = SizeOf(out);
      AppendBatch(piece, out, problem);
      if (NeedsEchoDot(std::string_view(DataOf(out) + start, SizeOf(out) - start))) DataOf(out)[start - 1] = '.';
      out.append(kCrLf);
      break;
    }
    case TextSyntax::kPascal:
      if (at.literal_only) {
        out.push_back('\'');
        AppendPascal(piece, out);
        out.push_back('\'');
        return n;
      }
      out.append(last ? tpl.line_prefix : tpl.continued_prefix);
      AppendPascal(piece, out);
      out.append(last ? tpl.line_suffix : tpl.continued_suffix);
      out.append(kCrLf);
      break;
    case TextSyntax::kC: {
      out.append(last ? tpl.line_prefix : tpl.continued_prefix);
      std::size_t nuls = 0;
      AppendC(piece, out, nuls);
      // The suffix's ");" after the arguments of the NULs.
      const std::string_view suffix = last ? tpl.line_suffix : tpl.continued_suffix;
      out.append(suffix.substr(0, suffix.size() - 2));
      for (std::size_t i = 0; i < nuls; ++i) out.append(", 0", 3);
      out.append(suffix.substr(suffix.size() - 2));
      out.append(kCrLf);
      break;
    }
    case TextSyntax::kBasic:
      out.append(last ? tpl.line_prefix : tpl.continued_prefix);
      AppendBasic(piece, out);
      out.append(last ? tpl.line_suffix : tpl.continued_suffix);
      out.append(kCrLf);
      break;
  }
  if (last) WriteLines(tpl.extra_lines, out);
  return n;
}

}  // namespace

std::size_t WritePiece(const SourceTemplate& tpl, std::string_view text, PieceSpot at, std::string& out,
                       TextProblem& problem) {
  return WritePieceTo(tpl, text, at, out, problem);
}

std::size_t WritePiece(const SourceTemplate& tpl, std::string_view text, PieceSpot at, char*& out,
                       TextProblem& problem) {
  RawOut raw{out, out};
  const std::size_t n = WritePieceTo(tpl, text, at, raw, problem);
  out = raw.p;
  return n;
}

void AppendBasicText(std::string_view text, std::string& out) { AppendBasic(text, out); }

}  // namespace kestryn
