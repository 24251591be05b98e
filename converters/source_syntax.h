#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "converters/source_templates.h"

namespace kestryn {

// How the text of a line is written into a language's statements, so that
// the generated program prints exactly that text: each language's string
// syntax by a table of what its literals cannot hold as it is, every other
// byte left as it is (a plain line comes out as the template has it).

// The most bytes of a line's text one statement holds; a longer line is
// printed by several statements that go on one printed line.
inline constexpr std::size_t kLinePiece = 179;

// Why a line is not printed exactly as it stands: the first reason met,
// and every byte of the line that the language could not print.
struct TextProblem {
  enum class Kind {
    kNone,
    kNul,           // a NUL where the program has no way to print one
    kNotUtf8,       // LISP reads its source as UTF-8
    kBatchChar,     // a character a batch file's echo cannot print
    kBatchTooLong,  // longer than a DOS command line
  };
  Kind kind = Kind::kNone;
  bool nul = false;       // a NUL printed as '?'
  bool too_long = false;  // a batch line printed as several lines
  bool not_utf8 = false;  // bytes (in bytes) that are not UTF-8
  std::string bytes;      // the bytes printed as '?', each once, in the order met
  explicit operator bool() const { return kind != Kind::kNone; }
  void Note(Kind k, unsigned char byte);
  // "a batch file cannot echo '|', '<' or '>': printed as '?'", ...
  std::string Text() const;
};

// Whether a line goes out as prefix, text and suffix unchanged: no byte in
// it that the language's literal cannot hold, and short enough for one
// statement.
bool IsPlainLine(const SourceTemplate& tpl, std::string_view text);

// How many bytes the scanner compares at once: as many as the processor
// can (32 with AVX2), or 16 on any processor.
enum class ScanWidth { kWidest, kSixteen };

// Finds, in a block of text, where the run of bytes that a language's
// literal holds as they are ends: at a line end (CR, LF, 26, 30) or at a
// byte the language must escape. 16 or 32 bytes at a time.
class PlainScanner {
 public:
  explicit PlainScanner(TextSyntax syntax, ScanWidth width = ScanWidth::kWidest);
  // The length of the plain run at the start of the n bytes at p.
  std::size_t PlainRun(const char* p, std::size_t n) const;
  // The bytes among the 64 * count at p that end a plain run: a mask for
  // each window of 64, one bit a byte from bit 0 up. Many windows at once,
  // for many short lines.
  void StopMasks(const char* p, std::size_t count, std::uint64_t* masks) const;
  bool IsStop(char c) const { return stop_[static_cast<unsigned char>(c)]; }
  // Whether a plain run that ends at a line end is a plain line: for a
  // batch file, one that echo prints as it is.
  bool PlainLine(std::string_view text) const {
    if (text.size() > kLinePiece) return false;
    if (syntax_ != TextSyntax::kBatch) return true;
    // echo prints a text that begins with a word other than "on" or "off"
    // as it is (see PlainBatchLine).
    const char c = text.empty() ? ' ' : text[0];
    if (text.size() <= 122 && c != ' ' && c != '\t' && c != '/' && c != 'o' && c != 'O') return true;
    return PlainBatchLine(text);
  }

  using Block = unsigned char __attribute__((vector_size(16)));

 private:
  bool PlainBatchLine(std::string_view text) const;
  TextSyntax syntax_;
  int ranges_;         // which ranges of bytes the language escapes
  bool wide_ = false;  // the processor scans 32 bytes at a time
  // The language's five bytes, then the four line ends, each in the 32
  // lanes of a wide block (a 16-byte block takes the first half).
  alignas(32) unsigned char stops_[9][32];
  bool stop_[256];
};

// The bytes a language's literal holds in one form of their own, whatever
// stands around them (C's quote as \", Pascal's apostrophe doubled, a
// tab as it is), as WritePiece writes them: a line whose every stop byte
// has one is written by copying, with no second look at it. The one form
// that depends on its neighbour is C's question mark, which takes a
// backslash right after another (no trigraph).
class FixedForms {
 public:
  explicit FixedForms(TextSyntax syntax);
  // No byte has a form of its own.
  FixedForms() = default;
  std::string_view Of(unsigned char b) const { return {forms_[b], sizes_[b]}; }
  bool guards_trigraphs() const { return guard_trigraphs_; }
  // The most bytes the written text of one statement may take (a BASIC
  // line's or a DOS command line's room), or 0 when only its kLinePiece
  // bytes of text count.
  std::size_t budget() const { return budget_; }
  // Whether a line's written text must also be one that echo prints as it
  // is (PlainScanner::PlainLine): a batch file's.
  bool checks_echo() const { return checks_echo_; }
  // b, which stops the scanner, is written as form (one of at most 12
  // bytes).
  void Set(unsigned char b, std::string_view form);

 private:
  static constexpr std::size_t kMostFormBytes = 12;
  char forms_[256][kMostFormBytes] = {};
  unsigned char sizes_[256] = {};
  bool guard_trigraphs_ = false;
  bool checks_echo_ = false;
  std::size_t budget_ = 0;
};

// The most bytes WritePiece writes for one piece.
inline constexpr std::size_t kMostPieceBytes = 24 * kLinePiece + 256;

// Where a piece stands in its line, and what the program can print.
struct PieceSpot {
  bool first = true;      // no piece of this line has been written yet
  bool line_ends = true;  // the line ends after the text given
  // Modula-2: the program imports Write, which prints a NUL; without it a
  // NUL is printed as '?'.
  bool nul_statement = true;
  // Pascal: the line's literal alone ('...'), for a WRITELN that joins
  // whole lines.
  bool literal_only = false;
};

// Writes one statement line (a LISP line: a piece of its one statement) for
// the start of text, and gives how many bytes of text it took: at most
// kLinePiece (fewer where the statement would be too long), never cutting a
// UTF-8 character in two. The statement ends the printed line when it takes
// all of text and the line ends there; then the template's extra lines
// follow. Why the piece is not printed exactly goes into problem.
std::size_t WritePiece(const SourceTemplate& tpl, std::string_view text, PieceSpot at, std::string& out,
                       TextProblem& problem);
inline std::size_t WritePiece(const SourceTemplate& tpl, std::string_view text, bool first, bool line_ends,
                              std::string& out, TextProblem& problem) {
  return WritePiece(tpl, text, PieceSpot{.first = first, .line_ends = line_ends}, out, problem);
}
// The same into a buffer with room for kMostPieceBytes; out ends behind
// what was written.
std::size_t WritePiece(const SourceTemplate& tpl, std::string_view text, PieceSpot at, char*& out,
                       TextProblem& problem);

// BASIC's text inside a PRINT's quotes: a quote becomes "CHR$(34)" between
// two quotes of its own, a control character (but a tab) likewise its
// CHR$; everything else is copied.
void AppendBasicText(std::string_view text, std::string& out);

}  // namespace kestryn
