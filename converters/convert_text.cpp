#include "converters/convert_text.h"

#include <cstdint>
#include <string>

namespace kestryn {
namespace {

// A line is converted in pieces of at most this many characters, so that no
// character is lost and every generated line stays short enough for the
// classic compilers.
constexpr std::size_t kLinePiece = 179;
// GW-BASIC accepts line numbers up to this.
constexpr std::uint32_t kLastBasicLine = 65529;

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
      int c = io_.ReadChar();
      if (c == kEndMark) return true;
      if (c == kLineEnd) {
        if (!Emit()) return false;
        continue;
      }
      if (line_.size() == kLinePiece && !Emit()) return false;
      line_.push_back(static_cast<char>(c));
    }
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
  Converter conv(io, tpl);
  conv.WriteLines(tpl.box_rows);
  io.WriteString(kInputPrompt);
  io.AskInputFile(kInputExtension);
  io.WriteString(tpl.output_prompt);
  io.AskOutputFile(tpl.output_extension);

  conv.WriteLines(tpl.header_lines);
  const bool complete = conv.Run();
  if (complete) conv.WriteLines(tpl.trailer_lines);
  io.CloseInputFile();
  io.CloseOutputFile();

  if (const auto& failure = io.output_failure()) {
    io.WriteString("Could not write " + failure->name + ": " + ErrorText(failure->error));
    io.WriteLn();
    return ConvertOutcome::kWriteFailed;
  }
  if (!complete) {
    io.WriteString("Stopped: GW-BASIC line numbers end at 65529; the lines after 65520 were not converted");
    io.WriteLn();
    return ConvertOutcome::kNumberLimit;
  }
  return ConvertOutcome::kDone;
}

int ExitCodeFor(ConvertOutcome outcome) {
  return outcome == ConvertOutcome::kDone ? kExitNormal : kExitFailure;
}

}  // namespace kestryn
