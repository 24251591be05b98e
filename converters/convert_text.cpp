#include "converters/convert_text.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <string>
#include <string_view>

#include "converters/fast_lines.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/posix/file_errors.h"
#include "platform/text/char_writer.h"
#include "platform/text/line_ends.h"
#include "platform/text/marks.h"

namespace kestryn {
namespace {

// GW-BASIC accepts line numbers up to this.
constexpr std::uint32_t kLastBasicLine = 65529;
// The generated source is gathered here and handed on in blocks this large.
constexpr std::size_t kOutBlock = 1 << 18;
// Room a statement may take in the block before it is handed on: the
// longest piece, with a line number.
constexpr std::size_t kPieceRoom = kMostPieceBytes + 16;
// Room for what goes into the header once it is written (Write's import,
// the first procedure's heading) and for a procedure's heading before a
// statement.
constexpr std::size_t kHeaderRoom = 512;
// Pascal and Modula-2: a program of more statements than this has them in
// procedures of this many (fpc refuses a procedure of some 7,000, and gm2
// takes long over a long one), called by procedures of kGroupParts calls
// each, which the program's body calls.
constexpr std::uint64_t kPartStatements = 2000;
constexpr std::uint64_t kGroupParts = 1000;
// There, whole lines are joined in one string of at most this many lines
// and bytes (fpc takes some 65,000 different strings in a program, and
// gm2's time grows faster than their number): in Pascal a WRITELN of
// them with LineEnding between (a string of more than 255 is an
// ansistring: {$H+}); in Modula-2 with a separator that none of them
// holds, and a stand-in for the double quote, written by WriteLines (gm2
// folds a string joined by + slowly too).
constexpr std::size_t kJoinLines = 400;
constexpr std::size_t kJoinBytes = 16384;
constexpr std::string_view kSeparators = "~^`|@#$&*+=_{}[]<>/!?;:%";
constexpr std::string_view kWriteLines =
    "PROCEDURE WriteLines(s: ARRAY OF CHAR; sep, quote: CHAR);\r\n"
    "VAR i: CARDINAL;\r\n"
    "BEGIN\r\n"
    "i := 0;\r\n"
    "WHILE (i <= HIGH(s)) AND (s[i] # 0C) DO\r\n"
    "IF s[i] = sep THEN WriteLn ELSIF s[i] = quote THEN Write('\"') ELSE Write(s[i]) END;\r\n"
    "INC(i)\r\n"
    "END;\r\n"
    "WriteLn\r\n"
    "END WriteLines;\r\n";

// The first byte of buf that ends a line or the text (CR, LF, 26, 30), or
// buf's size: 16 bytes at a time compared at once.
using Block = unsigned char __attribute__((vector_size(16)));
std::size_t LineEndIn(std::string_view buf) {
  std::size_t n = 0;
  for (; n + sizeof(Block) <= buf.size(); n += sizeof(Block)) {
    Block b;
    std::memcpy(&b, buf.data() + n, sizeof b);
    const auto hit = (b == 10) | (b == 13) | (b == kEndMark) | (b == kLineEnd);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; n < buf.size(); ++n) {
    const auto c = static_cast<unsigned char>(buf[n]);
    if (c == 10 || c == 13 || c == kEndMark || c == kLineEnd) break;
  }
  return n;
}

// n rounded up to whole blocks of 16.
constexpr std::size_t Rounded(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

// Whether c1 or c2 stands among the n bytes at p (Rounded(n) of them
// readable): a block of 16 compared at once.
inline bool HoldsEither(const char* p, std::size_t n, char c1, char c2) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi8(c1), b = _mm_set1_epi8(c2);
  for (std::size_t i = 0; i < n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b))));
    if (n - i < 16) mask &= (1u << (n - i)) - 1;
    if (mask != 0) return true;
  }
  return false;
#else
  return std::memchr(p, c1, n) || std::memchr(p, c2, n);
#endif
}

// The generated source on its way out: gathered in one block and handed on
// to the output file (or the screen) when the block is full.
class SourceBlock {
 public:
  SourceBlock() : buf_(new char[kOutBlock + kPieceRoom + kHeaderRoom]) {}
  // Room for n more bytes is there while full() is false and n is at most
  // kPieceRoom.
  bool full() const { return len_ >= kOutBlock; }
  void Append(const char* p, std::size_t n) {
    std::memcpy(buf_.get() + len_, p, n);
    len_ += n;
  }
  void Append(std::string_view s) { Append(s.data(), s.size()); }
  // n bytes (at most 64) of 64 readable at p, copied in one fixed move.
  void AppendFixed(const char* p, std::size_t n) {
    CopyBlocks<4>(buf_.get() + len_, p);
    len_ += n;
  }
  void AppendShort(const ShortBytes& s) {
    CopyBlocks<2>(buf_.get() + len_, s.bytes);
    len_ += s.size;
  }
  // Writing straight into the block: where it ends, where it is full,
  // and its new end.
  char* end() { return buf_.get() + len_; }
  char* full_at() { return buf_.get() + kOutBlock; }

  void SetEnd(char* end) { len_ = static_cast<std::size_t>(end - buf_.get()); }
  // s put in at offset at (at most kHeaderRoom in all, while the block is
  // not handed on).
  void Insert(std::size_t at, std::string_view s) {
    std::memmove(buf_.get() + at + s.size(), buf_.get() + at, len_ - at);
    std::memcpy(buf_.get() + at, s.data(), s.size());
    len_ += s.size();
  }
  std::size_t size() const { return len_; }
  std::string_view bytes() const { return {buf_.get(), len_}; }
  void Clear() { len_ = 0; }

 private:
  std::unique_ptr<char[]> buf_;
  std::size_t len_ = 0;
};

class Converter {
 public:
  Converter(InOut& io, const SourceTemplate& tpl) : io_(io), tpl_(tpl), scanner_(tpl.syntax), forms_(tpl.syntax) {
    // Text shown on the screen goes out line by line.
    flush_each_line_ = !io.output_open();
    std::string after(tpl.line_suffix);
    after += kCrLf;
    for (std::string_view l : tpl.extra_lines) (after += l) += kCrLf;
    plain_lines_ = tpl.line_prefix.size() <= kShortSize && after.size() <= kShortSize;
    prefix_ = MakeShort(tpl.line_prefix);
    suffix_ = MakeShort(after);
    modula2_ = tpl.syntax == TextSyntax::kModula2;
    join_prefix_ = MakeShort(modula2_ ? kSeparators.substr(0, 1) : "\r\n+LineEnding+'");
    join_suffix_ = MakeShort(modula2_ ? "" : "'");
    if (modula2_) {
      // WriteLines prints every byte as it is but the separator and the
      // quote's stand-in (the first pair: the scanner stops at them), and
      // a NUL, which ends its string.
      joined_forms_.Set('"', kSeparators.substr(1, 1));
      for (unsigned char b = 1; b < 0x20; ++b)
        if (b != 10 && b != 13 && b != kEndMark && b != kLineEnd)
          joined_forms_.Set(b, std::string_view(reinterpret_cast<const char*>(&b), 1));
      joined_forms_.Set('\'', "'");
    }
    parts_possible_ = (modula2_ || tpl.syntax == TextSyntax::kPascal) && !flush_each_line_;
    echo_ = !io.input_open() && io.keyboard().terminal_mode();
    fast_lines_ = plain_lines_ && !tpl.numbered && !flush_each_line_;
    result_.input_name = io.input_open() ? io.input_name() : "keyboard";
  }

  // The header, held in the block until it is first handed on: a Modula-2
  // program imports Write there once a NUL is met, and a long Pascal or
  // Modula-2 program has its first procedure's heading before the BEGIN.
  void Start() {
    for (std::string_view l : tpl_.header_lines) {
      if (l == "BEGIN") body_at_ = block_.size();
      if (const std::size_t import = l.find("IMPORT "); import != std::string_view::npos)
        import_at_ = block_.size() + import + 7;
      Put(l);
      Put(kCrLf);
    }
  }

  // Converts until the end of the text; false when it had to stop early
  // (a failed write, the numbering run out).
  bool Run() {
    for (;;) {
      if (stopped_) return false;
      const std::string_view buf = io_.PeekInput();
      if (buf.empty()) {
        // The keyboard, or the end of the file.
        const int c = io_.ReadChar();
        if (c == kEndMark) {
          if (echo_ && echoed_in_line_) io_.screen_writer().PutChar(kLineEnd);
          return EndText();
        }
        // Text typed at a terminal is shown as it is typed.
        if (echo_) {
          io_.screen_writer().PutChar(static_cast<unsigned char>(c));
          echoed_in_line_ = c != kLineEnd;
        }
        if (c == kLineEnd) {
          EndLine();
        } else {
          const char byte = static_cast<char>(c);
          AddText(std::string_view(&byte, 1));
        }
        continue;
      }
      std::size_t pos = 0;
      const Step step = Lines(buf, pos);
      io_.SkipInput(pos);
      if (step == Step::kEndOfText) return EndText();
      if (step == Step::kCrAtTheEnd) io_.SkipInputLineEnd();
    }
  }

  // The end of the program (when the text was converted whole), and the
  // rest of the source handed on.
  void Finish(bool complete) {
    parts_possible_ = parted_;
    if (complete && parted_) {
      CloseJoin();
      EndPart();
      if (parts_ % kGroupParts != 0) WriteGroup();
      Put("BEGIN\r\n");
      for (std::uint64_t g = 1; g <= groups_; ++g) PutCall("Group", g, ";\r\n");
    }
    if (complete)
      for (std::string_view l : tpl_.trailer_lines) {
        Put(l);
        Put(kCrLf);
      }
    HandOn();
  }

  const ConvertResult& result() const { return result_; }
  bool number_limit() const { return number_limit_; }

 private:
  enum class Step { kMore, kEndOfText, kCrAtTheEnd };

  // The lines of buf from pos, as far as buf goes; pos ends behind what
  // was taken.
  Step Lines(std::string_view buf, std::size_t& pos) {
    StopFinder stops(scanner_, buf);
    while (pos < buf.size() && !stopped_) {
      // The commonest line of all: plain, whole, and ending in CR LF or LF.
      if (fast_lines_ && line_.empty() && !started_) {
        if (const std::size_t taken = FastLines(buf, pos, stops)) {
          pos += taken;
          if (block_.full()) Flush();
          continue;
        }
        const std::size_t n = stops.Next(pos) - pos;
        const char* p = buf.data() + pos;
        if (pos + n + 1 < buf.size()) {
          const std::size_t end = p[n] == '\n' ? 1 : p[n] == '\r' && p[n + 1] == '\n' ? 2 : 0;
          if (end != 0 && scanner_.PlainLine({p, n})) {
            FastPlainLine(p, n, buf.data() + buf.size());
            pos += n + end;
            continue;
          }
        }
      }
      const char* p = buf.data() + pos;
      const std::size_t rest = buf.size() - pos;
      std::size_t n = 0;
      bool plain = false;
      if (line_.empty() && !started_) {
        // The common case: a line of plain text, whole in the buffer, goes
        // out as prefix, text and suffix straight from it.
        n = stops.Next(pos) - pos;
        plain = plain_lines_ && n < rest && IsLineEndByte(p[n]) && p[n] != kEndMark && scanner_.PlainLine({p, n});
      }
      if (!plain) n += LineEndIn(std::string_view(p + n, rest - n));
      if (n == rest) {
        // The line goes on past what is buffered.
        AddText({p, n});
        pos = buf.size();
        return Step::kMore;
      }
      const auto end = static_cast<unsigned char>(p[n]);
      if (end == kEndMark) {
        // The text before a 26 on its line is a last line.
        AddText({p, n});
        pos += n;
        return Step::kEndOfText;
      }
      if (plain) {
        WritePlainLine({p, n});
      } else if (line_.empty() && !started_) {
        WriteLine({p, n});
      } else {
        AddText({p, n});
        WriteLine(line_);
        line_.clear();
      }
      const std::size_t line_end = LineEndLength(buf, pos + n);
      if (line_end == 0) {
        // A CR that ends the block: its LF may be in the next one.
        pos += n;
        return Step::kCrAtTheEnd;
      }
      pos += n + line_end;
    }
    return Step::kMore;
  }

  static bool IsLineEndByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == 10 || b == 13 || b == kEndMark || b == kLineEnd;
  }

  void Put(std::string_view s) {
    if (block_.full()) Flush();
    if (s.size() > kPieceRoom) {
      Flush();
      io_.WriteText(s);
      return;
    }
    block_.Append(s);
  }

  // "Part12;\r\n" and the like.
  void PutCall(std::string_view name, std::uint64_t n, std::string_view after) {
    std::string s(name);
    s += std::to_string(n);
    s += after;
    Put(s);
  }

  // Hands the gathered source on mid-way; a Pascal or Modula-2 program
  // whose header goes with it has its statements in procedures from here.
  void Flush() {
    if (parts_possible_ && !parted_) BeginParts();
    HandOn();
  }

  void HandOn() {
    if (!block_.bytes().empty()) io_.WriteText(block_.bytes());
    block_.Clear();
    header_held_ = false;
    io_.keyboard().ServiceEvents();  // a stop takes effect during a long conversion
    if (io_.output_failed()) stopped_ = true;
  }

  // --- A long Pascal or Modula-2 program: its statements in procedures.

  void BeginParts() {
    parted_ = true;
    parts_ = 1;
    joining_ = true;
    if (modula2_) {
      ImportWrite();
      block_.Insert(body_at_, std::string(kWriteLines) + "PROCEDURE Part1;\r\n");
    } else {
      block_.Insert(body_at_, "{$H+}\r\nPROCEDURE Part1;\r\n");
    }
  }

  // Modula-2's Write, in the header's import list while the header is here.
  void ImportWrite() {
    if (write_imported_) return;
    block_.Insert(import_at_, "Write, ");
    if (body_at_ > import_at_) body_at_ += 7;
    write_imported_ = true;
  }

  // A whole Modula-2 line (no NUL, one piece) joins the open WriteLines, or
  // opens one with a separator and a stand-in for the double quote that it
  // does not hold; false where it holds all but one of the candidates.
  bool JoinModula2(std::string_view text, bool plain = false) {
    const auto holds = [text](char c) { return std::memchr(text.data(), c, text.size()) != nullptr; };
    if (joined_lines_ > 0) {
      bool held = false;
      if (text.size() > 32) {
        held = holds(separator_) || holds(quote_);
      } else {
        for (char t : text) held = held || t == separator_ || t == quote_;
      }
      if (held) CloseJoin();
    }
    if (joined_lines_ == 0) {
      separator_ = quote_ = 0;
      for (char c : kSeparators) {
        if (holds(c)) continue;
        if (separator_ == 0) {
          separator_ = c;
        } else {
          quote_ = c;
          break;
        }
      }
      if (quote_ == 0) return false;
      block_.Append("WriteLines(\"", 12);
    } else {
      block_.Append(&separator_, 1);
    }
    ++joined_lines_;
    if (plain) {
      block_.Append(text.data(), text.size());
      Joined(text.size());
      return true;
    }
    for (std::size_t i = 0; i < text.size();) {
      const void* q = plain ? nullptr : std::memchr(text.data() + i, '"', text.size() - i);
      const std::size_t run =
          q ? static_cast<std::size_t>(static_cast<const char*>(q) - text.data()) - i : text.size() - i;
      block_.Append(text.data() + i, run);
      i += run;
      if (i == text.size()) break;
      block_.Append(&quote_, 1);
      ++i;
    }
    Joined(text.size());
    return true;
  }

  // A whole Pascal line's literal goes next in the open WRITELN, or opens
  // one.
  void JoinLine() {
    if (joined_lines_++)
      block_.Append("\r\n+LineEnding+", 14);
    else
      block_.Append("WRITELN(", 8);
  }
  void Joined(std::size_t bytes) {
    joined_bytes_ += bytes;
    if (joined_lines_ >= kJoinLines || joined_bytes_ >= kJoinBytes) CloseJoin();
  }
  void CloseJoin() {
    if (joined_lines_ == 0) return;
    joined_lines_ = joined_bytes_ = 0;
    if (modula2_) {
      const char end[] = {'"', ',', ' ', '"', separator_, '"', ',', ' ', '"', quote_, '"', ')', ';', '\r', '\n'};
      Put(std::string_view(end, sizeof end));
    } else {
      Put(");\r\n\r\n");
    }
  }

  // Before each statement line: once a procedure holds kPartStatements,
  // the next one begins (the first once the program has more statements
  // than that, while its header is still here).
  void BeforeStatement() {
    if (!parts_possible_) return;
    if (statements_++ < kPartStatements) return;
    statements_ = 1;
    if (!parted_) {
      if (!header_held_) {
        parts_possible_ = false;  // the header is gone: one body it is
        return;
      }
      BeginParts();
    }
    CloseJoin();
    EndPart();
    if (parts_ % kGroupParts == 0) WriteGroup();
    PutCall("PROCEDURE Part", ++parts_, ";\r\nBEGIN\r\n");
  }

  void EndPart() {
    if (modula2_)
      PutCall("END Part", parts_, ";\r\n");
    else
      Put("END;\r\n");
  }

  // The procedure that calls the parts since the last group.
  void WriteGroup() {
    ++groups_;
    PutCall("PROCEDURE Group", groups_, ";\r\nBEGIN\r\n");
    for (std::uint64_t p = (groups_ - 1) * kGroupParts + 1; p <= parts_; ++p) PutCall("Part", p, ";\r\n");
    if (modula2_)
      PutCall("END Group", groups_, ";\r\n");
    else
      Put("END;\r\n");
  }

  // The last line may end without a line end.
  bool EndText() {
    if (!line_.empty() || started_) EndLine();
    return !stopped_;
  }

  void EndLine() {
    WriteLine(line_);
    line_.clear();
  }

  // Text of the current line, written in pieces as they fill: a piece is
  // written once more of the line is known than it can take, so that it
  // is never cut inside a UTF-8 character.
  void AddText(std::string_view text) {
    while (!text.empty() && !stopped_) {
      const std::size_t room = kLinePiece + 4 - line_.size();
      const std::size_t take = std::min(room, text.size());
      line_.append(text.substr(0, take));
      text.remove_prefix(take);
      if (line_.size() > kLinePiece + 3) {
        const std::size_t taken = Piece(line_, false);
        line_.erase(0, taken);
      }
    }
  }

  // A plain line with nothing else to it (no number, no procedure to
  // begin): prefix, text and suffix, in fixed moves where the input buffer
  // (ending at limit) has the bytes.
  void FastPlainLine(const char* p, std::size_t n, const char* limit) {
    if (parts_possible_) {
      if (!FastJoin(p, n, limit)) WritePlainLine({p, n});
      return;
    }
    block_.AppendShort(prefix_);
    if (n <= 64 && p + 64 <= limit)
      block_.AppendFixed(p, n);
    else
      block_.Append(p, n);
    block_.AppendShort(suffix_);
    ++line_number_;
    if (block_.full()) Flush();
  }

  // Whole lines one after another from pos, as many as follow and the
  // block (and a long program's open string) take, plain or with a form
  // of its own for every stop byte in them, straight into the block.
  // Gives the bytes taken with their line ends.
  std::size_t FastLines(std::string_view buf, std::size_t pos, StopFinder& stops) {
    LineRun run{.most_lines = static_cast<std::size_t>(-1), .most_bytes = static_cast<std::size_t>(-1)};
    const ShortBytes* before = &prefix_;
    const ShortBytes* after = &suffix_;
    if (parts_possible_) {
      // In a procedure, the lines after the first of an open string, up to
      // its and the procedure's limits (Modula-2: while the string's
      // separator and stand-in are the first pair, which the scanner stops
      // at: these lines never hold them).
      if (!joining_ || joined_lines_ == 0 || statements_ >= kPartStatements) return 0;
      if (modula2_ && (separator_ != kSeparators[0] || quote_ != kSeparators[1])) return 0;
      run.most_lines = std::min(kJoinLines - joined_lines_, static_cast<std::size_t>(kPartStatements - statements_));
      run.most_bytes = kJoinBytes - joined_bytes_;
      before = &join_prefix_;
      after = &join_suffix_;
    }
    const LineCopier copier{scanner_, FormsNow(), *before, *after};
    char* out = copier.Copy(buf, pos, stops, block_.end(), block_.full_at(), run);
    block_.SetEnd(out);
    line_number_ += run.lines;
    if (parts_possible_) {
      statements_ += run.lines;
      joined_lines_ += run.lines;
      joined_bytes_ += run.text_bytes;
      if (joined_lines_ >= kJoinLines || joined_bytes_ >= kJoinBytes) CloseJoin();
    }
    return run.taken;
  }

  // The forms of the bytes that stop the scanner, for the lines that take
  // the shortest way now: a long Modula-2 program's joined strings hold
  // every byte as it is but the double quote, which has its stand-in.
  const FixedForms& FormsNow() const { return parts_possible_ && modula2_ ? joined_forms_ : forms_; }

  // A plain line that goes on the open string of a long program's
  // procedure, where nothing else is to be done first; false otherwise.
  bool FastJoin(const char* p, std::size_t n, const char* limit) {
    if (!joining_ || joined_lines_ == 0 || statements_ >= kPartStatements || block_.full()) return false;
    if (modula2_) {
      // The scanner's plain lines hold neither '~' nor '^', the first pair.
      const bool first_pair = separator_ == kSeparators[0] && quote_ == kSeparators[1];
      const bool held = first_pair                ? false
                        : p + Rounded(n) <= limit ? HoldsEither(p, n, separator_, quote_)
                                                  : std::memchr(p, separator_, n) || std::memchr(p, quote_, n);
      if (held) return false;
      block_.Append(&separator_, 1);
    } else {
      block_.Append("\r\n+LineEnding+'", 15);
    }
    if (n <= 64 && p + 64 <= limit)
      block_.AppendFixed(p, n);
    else
      block_.Append(p, n);
    if (!modula2_) block_.Append("'", 1);
    ++statements_;
    ++joined_lines_;
    ++line_number_;
    joined_bytes_ += n;
    if (joined_lines_ >= kJoinLines || joined_bytes_ >= kJoinBytes) CloseJoin();
    if (block_.full()) Flush();
    return true;
  }

  // A plain line, as the template has it.
  void WritePlainLine(std::string_view text) {
    BeforeStatement();
    if (block_.full()) Flush();
    if (!Number()) return;
    if (joining_ && modula2_) {
      if (!JoinModula2(text, true)) {
        block_.AppendShort(prefix_);
        block_.Append(text);
        block_.AppendShort(suffix_);
      }
    } else if (joining_) {
      JoinLine();
      block_.Append("'", 1);
      block_.Append(text);
      block_.Append("'", 1);
      Joined(text.size());
    } else {
      block_.AppendShort(prefix_);
      block_.Append(text);
      block_.AppendShort(suffix_);
    }
    ++line_number_;
    if (block_.full() || flush_each_line_) Flush();
  }

  // The rest of a line, which ends after text.
  void WriteLine(std::string_view text) {
    if (stopped_) return;
    if (!started_ && plain_lines_ && IsPlainLine(tpl_, text)) {
      WritePlainLine(text);
      return;
    }
    do {
      const std::size_t taken = Piece(text, true);
      text.remove_prefix(taken);
    } while (!text.empty() && !stopped_);
    ++line_number_;
    started_ = false;
    if (problem_) {
      if (result_.inexact_lines++ == 0) {
        result_.first_inexact = line_number_;
        result_.first_problem = problem_;
      }
      problem_ = TextProblem{};
    }
    if (flush_each_line_) Flush();
  }

  // One statement for the start of text, written straight into the block;
  // gives the bytes it took.
  std::size_t Piece(std::string_view text, bool line_ends) {
    if (tpl_.syntax != TextSyntax::kLisp) BeforeStatement();
    if (block_.full()) Flush();
    // A LISP line is one statement: only its first piece is numbered (none
    // are, in fact: only GW-BASIC numbers its lines).
    if ((!started_ || tpl_.syntax != TextSyntax::kLisp) && !Number()) return text.size();
    PieceSpot at{.first = !started_, .line_ends = line_ends};
    const bool nul = modula2_ && std::memchr(text.data(), 0, std::min(text.size(), kLinePiece));
    if (nul && !write_imported_) {
      // A NUL is printed by Write, imported in the header while that is
      // still here (a long program imports it with its procedures); a
      // program shown on the screen line by line can only show a '?'.
      if (header_held_)
        ImportWrite();
      else
        at.nul_statement = false;
    }
    const bool whole = !started_ && line_ends && text.size() <= kLinePiece;
    if (joining_ && modula2_ && whole && !nul && JoinModula2(text)) {
      started_ = true;
      return text.size();
    }
    if (joining_ && modula2_) {
      CloseJoin();
    } else if (joining_) {
      // A whole line joins the open WRITELN; the pieces of a longer one
      // are statements of their own.
      at.literal_only = whole;
      if (at.literal_only)
        JoinLine();
      else
        CloseJoin();
    }
    char* out = block_.end();
    const std::size_t taken = WritePiece(tpl_, text, at, out, problem_);
    block_.SetEnd(out);
    if (at.literal_only) Joined(taken);
    started_ = true;
    if (block_.full()) Flush();
    return taken;
  }

  // The GW-BASIC line number in 5 columns and two blanks; false once the
  // numbering has run out, and nothing more is written.
  bool Number() {
    if (!tpl_.numbered) return true;
    if (number_ > kLastBasicLine) {
      number_limit_ = true;
      stopped_ = true;
      return false;
    }
    char field[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t at = 5;
    for (std::uint32_t n = number_; n > 0; n /= 10) field[--at] = static_cast<char>('0' + n % 10);
    block_.Append(field, 7);
    number_ += 10;
    return true;
  }

  InOut& io_;
  const SourceTemplate& tpl_;
  const PlainScanner scanner_;
  const FixedForms forms_;   // of the stop bytes that have one
  FixedForms joined_forms_;  // in a long Modula-2 program's joined strings
  SourceBlock block_;
  ShortBytes prefix_, suffix_;  // around a plain line's text
  // Around one in a long program's open string, after its first.
  ShortBytes join_prefix_, join_suffix_;
  bool plain_lines_ = false;  // they fit a short move
  std::string line_;          // the current line's bytes not written yet
  bool started_ = false;      // a piece of the current line has been written
  std::uint64_t line_number_ = 0;
  TextProblem problem_;
  ConvertResult result_;
  std::uint32_t number_ = 10;
  bool number_limit_ = false;
  bool stopped_ = false;
  bool flush_each_line_ = false;
  bool fast_lines_ = false;      // plain lines take the shortest way
  bool echo_ = false;            // typed text is echoed
  bool echoed_in_line_ = false;  // some of the typed line is on the screen
  // The header while it is in the block: where its BEGIN and its import
  // list stand.
  bool header_held_ = true;
  std::size_t body_at_ = 0, import_at_ = 0;
  bool modula2_ = false;
  bool write_imported_ = false;
  // Procedures: whether they may still come, whether they have, the
  // statements in the one being written, how many, and their groups.
  bool parts_possible_ = false;
  bool parted_ = false;
  std::uint64_t statements_ = 0, parts_ = 0, groups_ = 0;
  // The procedures join whole lines: how many so far, and their bytes.
  bool joining_ = false;
  std::size_t joined_lines_ = 0, joined_bytes_ = 0;
  char separator_ = 0, quote_ = 0;  // Modula-2's, in the open WriteLines
};

// "letter.txt:5: a batch file cannot echo '|': printed as '?' (2 lines in
// all)", as compilers name a place in a file.
std::string LinesNotExact(const ConvertResult& result) {
  return result.input_name + ":" + std::to_string(result.first_inexact) + ": " + result.first_problem.Text() + " (" +
         std::to_string(result.inexact_lines) + (result.inexact_lines == 1 ? " line" : " lines") + " in all)";
}

}  // namespace

ConvertResult ConvertText(InOut& io, const SourceTemplate& tpl) {
  for (std::string_view row : tpl.box_rows) {
    io.WriteString(row);
    io.WriteLn();
  }
  io.WriteString(kInputPrompt);
  io.AskInputFile(kInputExtension);
  io.WriteString(tpl.output_prompt);
  io.AskOutputFile(tpl.output_extension);
  const ConvertResult result = ConvertOpenFiles(io, tpl);
  if (result.outcome != ConvertOutcome::kDone) {
    const ConvertFailure failure = DescribeFailure(io, result);
    switch (result.outcome) {
      case ConvertOutcome::kReadFailed: io.WriteString("Could not read " + failure.name + ": " + failure.reason); break;
      case ConvertOutcome::kWriteFailed:
        io.WriteString("Could not write " + failure.name + ": " + failure.reason);
        break;
      case ConvertOutcome::kInexact: io.WriteString(failure.reason); break;
      default: io.WriteString("Stopped: " + failure.reason); break;
    }
    io.WriteLn();
  }
  return result;
}

ConvertResult ConvertOpenFiles(InOut& io, const SourceTemplate& tpl) {
  Converter conv(io, tpl);
  conv.Start();
  conv.Finish(conv.Run());
  ConvertResult result = conv.result();
  io.CloseInputFile();
  if (io.input_failure()) {
    io.DiscardOutputFile();
    result.outcome = ConvertOutcome::kReadFailed;
    return result;
  }
  // A failed write leaves the output file as it was, and is noted.
  io.CloseOutputFile();
  if (io.output_failure())
    result.outcome = ConvertOutcome::kWriteFailed;
  else if (conv.number_limit())
    result.outcome = ConvertOutcome::kNumberLimit;
  else if (result.inexact_lines > 0)
    result.outcome = ConvertOutcome::kInexact;
  return result;
}

ConvertFailure DescribeFailure(const InOut& io, const ConvertResult& result) {
  switch (result.outcome) {
    case ConvertOutcome::kReadFailed: return {io.input_failure()->name, ErrorText(io.input_failure()->error)};
    case ConvertOutcome::kWriteFailed: return {io.output_failure()->name, ErrorText(io.output_failure()->error)};
    case ConvertOutcome::kNumberLimit:
      return {"", "GW-BASIC line numbers end at 65529; the lines after 65520 were not converted"};
    case ConvertOutcome::kInexact: return {"", LinesNotExact(result)};
    case ConvertOutcome::kDone: break;
  }
  return {};
}

int ExitCodeFor(const ConvertResult& result) {
  return result.outcome == ConvertOutcome::kDone ? kExitNormal : kExitFailure;
}

}  // namespace kestryn
