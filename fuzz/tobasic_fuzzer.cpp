// tobasic: the naming rule, the answer taken as one item and the PRINT line
// on any text, and the whole program converting a random file in a scratch
// folder, each against a model of its rules.
//
// Input: the text up to the first LF is the name and answer; the rest is
// the file to convert.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "converters/tobasic.h"
#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "platform/files.h"
#include "platform/line_input.h"

namespace {

std::optional<std::string> OutputName(std::string_view name) { return kestryn::BasicOutputName(name); }
std::optional<std::string> AnswerItem(std::string_view answer) { return kestryn::BasicAnswerItem(answer); }
std::string PrintLine(std::string_view text) { return kestryn::BasicPrintLine(text); }

// The program over a typed answer, in dir; gives its exit code.
int RunProgram(const std::string& dir, const std::string& typed) {
  kestryn::ScriptedBytes keys(typed);
  kestryn::LineInput input(keys, /*terminal=*/false);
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
// at all appends ".BAS".
std::optional<std::string> OutputNameModel(std::string_view input) {
  std::string out(input);
  bool dot = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '.') continue;
    if (i + 1 == out.size()) return std::nullopt;
    for (std::size_t k = 0; k < 3 && i + 1 + k < out.size(); ++k) out[i + 1 + k] = "BAS"[k];
    dot = true;
  }
  if (!dot) out += ".BAS";
  return out;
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

std::string PrintModel(std::string_view text) {
  std::string s = "PRINT\"";
  for (char c : text) s += c == '"' ? std::string("\"CHR$(34)\"") : std::string(1, c);
  return s + "\"";
}

// Lines end at CR LF, a lone CR or a lone LF (a line end at the very end
// starts no further line); 26 or the end ends the file. Nothing when the
// file has no text at all.
std::optional<std::vector<std::string>> LinesModel(const std::string& file) {
  const std::size_t end = std::min(file.find('\x1a'), file.size());
  if (end == 0) return std::nullopt;
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < end; ++i) {
    const char c = file[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < end && file[i + 1] == '\n') ++i;
      if (i + 1 < end) lines.emplace_back();
      continue;
    }
    lines.back().push_back(c);
  }
  return lines;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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
  CheckEqual(PrintLine(name), PrintModel(name), "wrong PRINT line", name);

  dir.Empty();
  std::ofstream(dir.path() / "in.txt", std::ios::binary) << file;
  const int code = RunProgram(dir.str(), "in.txt\n");
  const std::optional<std::vector<std::string>> lines = LinesModel(file);
  std::string want = "CLS\r\n";
  if (lines)
    for (const std::string& l : *lines) want += PrintModel(l) + "\r\n";
  CheckEqual(code, lines ? 0 : 1, "wrong exit code (an empty file is error 62)", file);
  CheckEqual(ReadFile(dir.path() / "in.BAS"), want, "wrong BASIC program", file);
  return 0;
}
