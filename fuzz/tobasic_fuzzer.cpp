// tobasic: the naming rule, the answer taken as one item and the PRINT lines
// of any text, and the whole program converting a random file in a scratch
// folder, each against a model of its rules: the program a strict reader of
// BASIC runs (lines of at most 255 characters) prints the text, a short line
// is one PRINT line of the model's form, and the program read as a stream
// is the PRINT lines of its lines.
//
// Input: the text up to the first LF is the name and answer; the rest is
// the file to convert.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "converters/testing/source_readers.h"
#include "converters/tobasic.h"
#include "platform/console/line_input.h"
#include "platform/posix/file_system.h"
#include "platform/testing/doubles.h"

namespace {

std::optional<std::string> OutputName(std::string_view name) { return kestryn::BasicOutputName(name); }
std::optional<std::string> AnswerItem(std::string_view answer) { return kestryn::BasicAnswerItem(answer); }
std::string PrintLines(std::string_view text) { return kestryn::BasicPrintLines(text); }

// The program over a typed answer, in dir; gives its exit code.
int RunProgram(const std::string& dir, const std::string& typed) {
  kestryn::ScriptedBytes keys(typed);
  kestryn::TestLineInput input(keys, /*terminal=*/false);
  kestryn::StringSink screen;
  kestryn::FileSystem files(dir);
  return kestryn::RunTobasic(input, screen, files);
}

using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Escaped;
using kestryn::fuzz::Fail;

// --- Models.

// Each dot, met in the name as it stands by then, overwrites what follows it
// with as much of "BAS" as fits; a dot in the last place is error 5; no dot
// at all appends ".BAS". As one pass over the name: a dot starts three
// places of "BAS", and a dot among them is overwritten before it is met.
std::optional<std::string> OutputNameModel(std::string_view input) {
  std::string out;
  std::string_view pending;  // what of "BAS" still overwrites the next places
  bool dot = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (!pending.empty()) {
      out += pending.front();
      pending.remove_prefix(1);
    } else if (input[i] == '.') {
      if (i + 1 == input.size()) return std::nullopt;
      out += '.';
      pending = "BAS";
      dot = true;
    } else {
      out += input[i];
    }
  }
  return dot ? out : out + ".BAS";
}

// Leading blanks and tabs skipped; a quoted name runs to the next quote;
// otherwise to a comma, trailing blanks dropped; anything but blanks after
// the name refuses the answer.
std::optional<std::string> AnswerModel(std::string_view a) {
  std::size_t i = 0;
  while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
  std::string name;
  std::size_t rest = a.size();
  if (i < a.size() && a[i] == '"') {
    const std::size_t close = a.find('"', i + 1);
    name = a.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
    rest = close == std::string_view::npos ? a.size() : close + 1;
  } else {
    const std::size_t comma = std::min(a.find(',', i), a.size());
    name = a.substr(i, comma - i);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    rest = comma;
  }
  for (std::size_t k = rest; k < a.size(); ++k)
    if (a[k] != ' ') return std::nullopt;
  return name;
}

// A quote, and a control character but a tab, through the character
// function; everything else as it is.
std::string PrintModel(std::string_view text) {
  std::string s = "PRINT\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    s += b == '"' || (b < 0x20 && b != '\t') || b == 127 ? "\"CHR$(" + std::to_string(b) + ")\"" : std::string(1, c);
  }
  return s + "\"";
}

// Whether a line goes in one PRINT line: at most 179 characters, and at
// most 240 once each quote or control character is its CHR$.
bool OneLine(std::string_view text) {
  std::size_t used = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    used += b == '"' || (b < 0x20 && b != '\t') || b == 127 ? 8 + std::to_string(b).size() : 1;
  }
  return text.size() <= 179 && used <= 240;
}

// Lines of a text file: CR LF, a lone CR and a lone LF each end a line (so
// LF CR is two line ends); 26 or the end ends the file, and the text before
// it is a last line. Nothing when the file has no text at all.
std::optional<std::vector<std::string>> LinesModel(const std::string& file) {
  const std::size_t end = std::min(file.find('\x1a'), file.size());
  if (end == 0) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // text read since the last line end
  for (std::size_t i = 0; i < end; ++i) {
    const char c = file[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < end && file[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    line.push_back(c);
    open = true;
  }
  if (open) lines.push_back(line);
  return lines;
}

template <typename T>
std::string Show(const std::optional<T>& v) {
  return v ? "\"" + Escaped(*v) + "\"" : std::string("nothing");
}

template <typename T>
void Same(const std::optional<T>& got, const std::optional<T>& want, const char* what, std::string_view input) {
  if (got != want) Fail(what, "input \"" + Escaped(input) + "\"\n    got " + Show(got) + ", want " + Show(want));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kestryn::fuzz::ScratchDir dir;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::size_t lf = std::min(raw.find('\n'), raw.size());
  const std::string name = raw.substr(0, lf);
  const std::string file = lf < raw.size() ? raw.substr(lf + 1) : std::string();

  Same(OutputName(name), OutputNameModel(name), "wrong output name", name);
  Same(AnswerItem(name), AnswerModel(name), "answer taken wrongly", name);
  const std::string print = PrintLines(name);
  if (OneLine(name)) CheckEqual(print, PrintModel(name) + "\r\n", "wrong PRINT line", name);
  CheckEqual(kestryn::testing::RunBasic("CLS\r\n" + print, false, true), std::optional<std::string>(name + "\n"),
             "PRINT lines that do not print the line", name);

  dir.Empty();
  dir.Write("in.txt", file);
  const int code = RunProgram(dir.str(), "in.txt\n");
  const std::optional<std::vector<std::string>> lines = LinesModel(file);
  // An empty file is error 62, and leaves no program behind.
  std::string want, printed;
  if (lines) {
    want = "CLS\r\n";
    for (const std::string& l : *lines) {
      want += PrintLines(l);
      printed += l + "\n";
    }
  }
  CheckEqual(code, lines ? 0 : 1, "wrong exit code (an empty file is error 62)", file);
  CheckEqual(dir.Exists("in.BAS"), lines.has_value(), "a program left, or none made", file);
  if (lines) {
    const std::string program = dir.Read("in.BAS");
    CheckEqual(program, want, "wrong BASIC program", file);
    CheckEqual(kestryn::testing::RunBasic(program, false, true), std::optional<std::string>(printed),
               "a program that does not print the text", file);
  }
  return 0;
}
