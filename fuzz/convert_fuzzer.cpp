// The line conversion with each of the seven templates: a random text file
// converted in a scratch folder, the generated program read back by a strict
// reader of its language; every line is printed as it stands, or, for a
// line the language cannot hold, as its stand-in, and the conversion says
// which (first line and how many). A plain line is written as the template
// has it.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "converters/convert_text.h"
#include "converters/source_templates.h"
#include "converters/testing/source_readers.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/stream_console.h"
#include "platform/posix/file_system.h"
#include "platform/testing/doubles.h"
#include "platform/text/program_exit.h"
#include "platform/text/utf8.h"

namespace {

using kestryn::ConvertOutcome;
using kestryn::ConvertResult;
using kestryn::Language;
using kestryn::SourceTemplate;
using kestryn::TextSyntax;

// Converts in.txt into out.src in dir, the names typed through a pipe.
ConvertResult Convert(const std::string& dir, const SourceTemplate& tpl) {
  kestryn::ScriptedBytes keys("in.txt\rout.src\r");
  kestryn::Keyboard keyboard(keys, {.terminal = false});
  kestryn::StringSink screen;
  kestryn::StreamConsole console(screen);
  kestryn::FileSystem files(dir);
  kestryn::InOut io(keyboard, console, files);
  return kestryn::ConvertText(io, tpl);
}

using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Fail;

// --- The model.

constexpr unsigned kLastNumber = 65529;  // GW-BASIC's largest line number

// The text as the file reader delivers it: CR LF, a lone CR, a lone LF and
// 30 each end a line; 26 ends the text; the text before the end is a last
// line.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 26) break;
    if (c == 13 || c == 10 || c == 30) {
      if (c == 13 && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    line.push_back(static_cast<char>(c));
    open = true;
  }
  if (open) lines.push_back(line);
  return lines;
}

// What a line prints as where the language cannot hold all of it: each
// byte it cannot hold is '?' (C and Modula-2 print a NUL too).
std::string StandIn(TextSyntax syntax, const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    bool cannot = false;
    switch (syntax) {
      case TextSyntax::kLisp:
        if (b >= 0x80) {
          const std::size_t len = kestryn::utf8::CharLengthAt(line, i);
          if (len > 0) {
            out.append(line, i, len);
            i += len - 1;
            continue;
          }
          cannot = true;
        }
        break;
      case TextSyntax::kBatch:
        cannot = b == '<' || b == '>' || b == '|' || (b < 0x20 && b != 8 && b != 9 && b != 27);
        break;
      default: break;
    }
    out.push_back(cannot ? '?' : static_cast<char>(b));
  }
  return out;
}

// A batch line longer than a DOS command line (echo and its text, a percent
// sign doubled) is printed as several lines.
bool TooLongForBatch(const std::string& line) {
  std::size_t n = 5;
  for (char c : line) n += c == '%' ? 2 : 1;
  return n > 127;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kestryn::fuzz::ScratchDir dir;
  if (size == 0) return 0;
  const auto language = static_cast<Language>(data[0] % 7);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const SourceTemplate& tpl = kestryn::TemplateFor(language);
  const std::string what = "language " + std::to_string(data[0] % 7);

  dir.Empty();
  dir.Write("in.txt", text);
  ConvertResult result;
  try {
    result = Convert(dir.str(), tpl);
  } catch (const kestryn::ProgramExit& e) {
    Fail("the conversion ended the program", "code " + std::to_string(e.code));
  }
  std::vector<std::string> lines = TextLines(text);
  const std::string source = dir.Read("out.src");
  const auto printed = kestryn::testing::ReadGeneratedProgram(tpl, source);
  if (!printed) Fail(("the generated program is not of its language's form, " + what).c_str(), text);
  // GW-BASIC numbers every statement line; past its largest number the
  // conversion stops, and the program holds every number up to it.
  if (result.outcome == ConvertOutcome::kNumberLimit) {
    if (!tpl.numbered) Fail(("numbers ran out without numbers, " + what).c_str(), text);
    std::size_t statements = 0;
    for (std::size_t at = source.find("\r\n"); at != std::string::npos; at = source.find("\r\n", at + 2)) ++statements;
    CheckEqual(statements, std::size_t{kLastNumber / 10}, ("numbers ran out early, " + what).c_str(), text);
    return 0;
  }

  std::uint64_t inexact = 0, first = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string want = StandIn(tpl.syntax, lines[i]);
    const bool long_batch = tpl.syntax == TextSyntax::kBatch && TooLongForBatch(lines[i]);
    if (want != lines[i] || long_batch) {
      if (inexact++ == 0) first = i + 1;
    }
    // One printed line, or for a batch line too long for one command line,
    // the printed lines that together are its text.
    std::string got;
    do {
      if (at >= printed->size()) Fail(("a line is not printed, " + what).c_str(), text);
      got += (*printed)[at++];
    } while (long_batch && got.size() < want.size());
    CheckEqual(got, want, ("a line printed wrongly, " + what).c_str(), text);
  }
  CheckEqual(at, printed->size(), ("lines printed that the text does not have, " + what).c_str(), text);
  CheckEqual(result.inexact_lines, inexact, ("wrong count of lines not printed exactly, " + what).c_str(), text);
  CheckEqual(result.first_inexact, first, ("wrong first line not printed exactly, " + what).c_str(), text);
  CheckEqual(static_cast<int>(result.outcome),
             static_cast<int>(inexact ? ConvertOutcome::kInexact : ConvertOutcome::kDone),
             ("wrong outcome, " + what).c_str(), text);

  // A plain line (nothing the literal must escape, short enough) is the
  // template's prefix, the text and the suffix.
  if (lines.size() == 1 && !tpl.numbered && kestryn::IsPlainLine(tpl, lines[0])) {
    std::string want;
    for (std::string_view l : tpl.header_lines) (want += l) += "\r\n";
    ((want += tpl.line_prefix) += lines[0]) += tpl.line_suffix;
    want += "\r\n";
    for (std::string_view l : tpl.extra_lines) (want += l) += "\r\n";
    for (std::string_view l : tpl.trailer_lines) (want += l) += "\r\n";
    CheckEqual(source, want, ("a plain line not as the template has it, " + what).c_str(), text);
  }
  return 0;
}
