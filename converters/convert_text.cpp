#include "converters/convert_text.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/marks.h"

namespace kestryn {
namespace {

// GW-BASIC accepts line numbers up to this.
constexpr std::uint32_t kLastBasicLine = 65529;
// The generated source is gathered here and handed on in blocks this large.
constexpr std::size_t kOutBlock = 1 << 18;
// Room a line may take in the block before it is handed on: a statement of
// kLinePiece bytes at their longest escape, with its prefix and suffix.
constexpr std::size_t kPieceRoom = kLinePiece * 16 + 256;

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

class Converter {
 public:
  Converter(InOut& io, const SourceTemplate& tpl) : io_(io), tpl_(tpl) {
    out_.reserve(kOutBlock + kPieceRoom);
    // Typed text, or text shown on the screen, goes out line by line.
    flush_each_line_ = !io.input_open() || !io.output_open();
  }

  void WriteLines(std::span<const std::string_view> lines) {
    for (std::string_view l : lines) {
      out_.append(l);
      out_.append(kCrLf);
    }
  }

  // Converts until the end of the text; false when it had to stop early
  // (a failed write, the numbering run out).
  bool Run() {
    for (;;) {
      if (stopped_) return false;
      std::string_view buf = io_.PeekInput();
      if (buf.empty()) {
        // The keyboard, or the end of the file.
        const int c = io_.ReadChar();
        if (c == kEndMark) return EndText();
        if (c == kLineEnd) {
          EndLine();
        } else {
          const char byte = static_cast<char>(c);
          AddText(std::string_view(&byte, 1));
        }
        continue;
      }
      const std::size_t n = LineEndIn(buf);
      if (n == buf.size()) {
        // The line goes on past what is buffered.
        AddText(buf);
        io_.SkipInput(n);
        continue;
      }
      const auto end = static_cast<unsigned char>(buf[n]);
      if (end == kEndMark) {
        // The text before a 26 on its line is a last line.
        AddText(buf.substr(0, n));
        io_.SkipInput(n);
        return EndText();
      }
      if (line_.empty() && !started_) {
        WriteLine(buf.substr(0, n));  // the common case: the whole line at hand
      } else {
        AddText(buf.substr(0, n));
        WriteLine(line_);
        line_.clear();
      }
      if (end == '\r' && n + 1 < buf.size()) {
        io_.SkipInput(buf[n + 1] == '\n' ? n + 2 : n + 1);
      } else if (end == '\r') {
        // The LF of a CR LF may be in the next block: ReadChar takes the CR
        // and the next Peek drops that LF.
        io_.SkipInput(n);
        io_.ReadChar();
      } else {
        io_.SkipInput(n + 1);
      }
    }
  }

  // Hands the gathered source on; true while writes go well.
  bool Flush() {
    if (!out_.empty()) io_.WriteText(out_);
    out_.clear();
    if (io_.output_failed()) stopped_ = true;
    return !stopped_;
  }

  const ConvertResult& result() const { return result_; }
  bool number_limit() const { return number_limit_; }

 private:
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

  // The rest of a line, which ends after text.
  void WriteLine(std::string_view text) {
    if (stopped_) return;
    if (!started_ && IsPlainLine(tpl_, text)) {
      // As the template has it.
      if (!Number()) return;
      out_.append(tpl_.line_prefix);
      out_.append(text);
      out_.append(tpl_.line_suffix);
      out_.append(kCrLf);
      WriteLines(tpl_.extra_lines);
    } else {
      do {
        const std::size_t taken = Piece(text, true);
        text.remove_prefix(taken);
      } while (!text.empty() && !stopped_);
    }
    ++line_number_;
    started_ = false;
    if (problem_) {
      if (result_.inexact_lines++ == 0) {
        result_.first_inexact = line_number_;
        result_.first_problem = problem_;
      }
      problem_ = TextProblem{};
    }
    if (out_.size() >= kOutBlock || flush_each_line_) Flush();
  }

  // One statement for the start of text; gives the bytes it took.
  std::size_t Piece(std::string_view text, bool line_ends) {
    // A LISP line is one statement: only its first piece is numbered (none
    // are, in fact: only GW-BASIC numbers its lines).
    if ((!started_ || tpl_.syntax != TextSyntax::kLisp) && !Number()) return text.size();
    const std::size_t taken = WritePiece(tpl_, text, !started_, line_ends, out_, problem_);
    started_ = true;
    if (out_.size() >= kOutBlock) Flush();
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
    char field[8];
    int len = 0;
    for (std::uint32_t n = number_; n > 0 || len == 0; n /= 10) field[len++] = static_cast<char>('0' + n % 10);
    for (int i = len; i < 5; ++i) out_.push_back(' ');
    while (len > 0) out_.push_back(field[--len]);
    out_.append("  ");
    number_ += 10;
    return true;
  }

  InOut& io_;
  const SourceTemplate& tpl_;
  std::string out_;
  std::string line_;      // the current line's bytes not written yet
  bool started_ = false;  // a piece of the current line has been written
  std::uint64_t line_number_ = 0;
  TextProblem problem_;
  ConvertResult result_;
  std::uint32_t number_ = 10;
  bool number_limit_ = false;
  bool stopped_ = false;
  bool flush_each_line_ = false;
};

std::string LinesNotExact(const ConvertResult& result) {
  return "line " + std::to_string(result.first_inexact) + " cannot be printed exactly: " + result.first_problem.Text() +
         " (" + std::to_string(result.inexact_lines) + (result.inexact_lines == 1 ? " line" : " lines") + " in all)";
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
      case ConvertOutcome::kInexact: {
        std::string line = failure.reason;
        line[0] = 'L';
        io.WriteString(line);
        break;
      }
      default: io.WriteString("Stopped: " + failure.reason); break;
    }
    io.WriteLn();
  }
  return result;
}

ConvertResult ConvertOpenFiles(InOut& io, const SourceTemplate& tpl) {
  Converter conv(io, tpl);
  conv.WriteLines(tpl.header_lines);
  const bool complete = conv.Run();
  if (complete) conv.WriteLines(tpl.trailer_lines);
  conv.Flush();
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
