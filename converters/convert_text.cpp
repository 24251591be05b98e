#include "converters/convert_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace kestryn {
namespace {

// A line is converted in pieces of at most this many characters, so that no
// character is lost and every generated line stays short enough for the
// classic compilers.
constexpr std::size_t kLinePiece = 179;
// GW-BASIC accepts line numbers up to this.
constexpr std::uint32_t kLastBasicLine = 65529;

// Bytes that end a line or the text, or that the file reader drops.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  t[10] = t[13] = t[kEndMark] = t[kLineEnd] = true;
  return t;
}();

// The length of the run of plain text at the start of buf: 16 bytes at a
// time compared with the special bytes at once, then byte by byte in the
// block where one stands.
using Block = unsigned char __attribute__((vector_size(16)));

std::size_t PlainRun(std::string_view buf) {
  std::size_t n = 0;
  for (; n + sizeof(Block) <= buf.size(); n += sizeof(Block)) {
    Block b;
    std::memcpy(&b, buf.data() + n, sizeof b);
    const auto hit = (b == 10) | (b == 13) | (b == kEndMark) | (b == kLineEnd);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  while (n < buf.size() && !kSpecial[static_cast<unsigned char>(buf[n])]) ++n;
  return n;
}

class Converter {
 public:
  Converter(InOut& io, const SourceTemplate& tpl) : io_(io), tpl_(tpl) { line_.reserve(kLinePiece + 1); }

  // Writes the line buffer as one converted line; false when the GW-BASIC
  // numbering has run out and nothing more may be written.
  bool Emit() {
    if (tpl_.numbered) {
      if (number_ > kLastBasicLine) return false;
      io_.WriteNumber(number_, 5);
      io_.WriteString("  ");
      number_ += 10;
    }
    io_.WriteString(tpl_.line_prefix);
    io_.WriteString(line_);  // up to its first NUL
    io_.WriteString(tpl_.line_suffix);
    io_.WriteLn();
    WriteLines(tpl_.extra_lines);
    line_.clear();
    return true;
  }

  // Converts until the end mark; false when the numbering ran out.
  bool Run() {
    for (;;) {
      // Plain text is taken in runs straight from the file's buffer; the
      // bytes that end lines or the text go through ReadChar one by one.
      for (std::string_view buf = io_.PeekInput(); !buf.empty(); buf = io_.PeekInput()) {
        const std::size_t n = PlainRun(buf);
        if (n == 0) break;
        if (!Append(buf.substr(0, n))) return false;
        io_.SkipInput(n);
      }
      int c = io_.ReadChar();
      // A last line without a line end (before the physical end or a 26)
      // is converted like any other.
      if (c == kEndMark) return line_.empty() || Emit();
      if (c == kLineEnd) {
        if (!Emit()) return false;
        continue;
      }
      if (line_.size() == kLinePiece && !Emit()) return false;
      line_.push_back(static_cast<char>(c));
    }
  }

  // Adds text to the line, converting a full piece first.
  bool Append(std::string_view text) {
    while (!text.empty()) {
      if (line_.size() == kLinePiece && !Emit()) return false;
      std::size_t take = std::min(text.size(), kLinePiece - line_.size());
      line_.append(text.substr(0, take));
      text.remove_prefix(take);
    }
    return true;
  }

  void WriteLines(std::span<const std::string_view> lines) {
    for (std::string_view l : lines) {
      io_.WriteString(l);
      io_.WriteLn();
    }
  }

 private:
  InOut& io_;
  const SourceTemplate& tpl_;
  std::string line_;
  std::uint32_t number_ = 10;
};

}  // namespace

ConvertOutcome ConvertText(InOut& io, const SourceTemplate& tpl) {
  Converter(io, tpl).WriteLines(tpl.box_rows);
  io.WriteString(kInputPrompt);
  io.AskInputFile(kInputExtension);
  io.WriteString(tpl.output_prompt);
  io.AskOutputFile(tpl.output_extension);
  const ConvertOutcome outcome = ConvertOpenFiles(io, tpl);
  if (outcome != ConvertOutcome::kDone) {
    const ConvertFailure failure = DescribeFailure(io, outcome);
    switch (outcome) {
      case ConvertOutcome::kReadFailed: io.WriteString("Could not read " + failure.name + ": " + failure.reason); break;
      case ConvertOutcome::kWriteFailed:
        io.WriteString("Could not write " + failure.name + ": " + failure.reason);
        break;
      default: io.WriteString("Stopped: " + failure.reason); break;
    }
    io.WriteLn();
  }
  return outcome;
}

ConvertOutcome ConvertOpenFiles(InOut& io, const SourceTemplate& tpl) {
  Converter conv(io, tpl);
  conv.WriteLines(tpl.header_lines);
  const bool complete = conv.Run();
  if (complete) conv.WriteLines(tpl.trailer_lines);
  io.CloseInputFile();
  io.CloseOutputFile();
  if (io.input_failure()) return ConvertOutcome::kReadFailed;
  if (io.output_failure()) return ConvertOutcome::kWriteFailed;
  return complete ? ConvertOutcome::kDone : ConvertOutcome::kNumberLimit;
}

ConvertFailure DescribeFailure(const InOut& io, ConvertOutcome outcome) {
  switch (outcome) {
    case ConvertOutcome::kReadFailed: return {io.input_failure()->name, ErrorText(io.input_failure()->error)};
    case ConvertOutcome::kWriteFailed: return {io.output_failure()->name, ErrorText(io.output_failure()->error)};
    case ConvertOutcome::kNumberLimit:
      return {"", "GW-BASIC line numbers end at 65529; the lines after 65520 were not converted"};
    case ConvertOutcome::kDone: break;
  }
  return {};
}

int ExitCodeFor(ConvertOutcome outcome) { return outcome == ConvertOutcome::kDone ? kExitNormal : kExitFailure; }

}  // namespace kestryn
