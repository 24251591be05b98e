// The line conversion with each of the seven templates: a random text file
// converted in a scratch folder, the generated file checked against a model
// built from the template's parts.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "converters/convert_text.h"
#include "converters/source_templates.h"
#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "platform/files.h"
#include "platform/in_out.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"

namespace {

using kestryn::ConvertOutcome;
using kestryn::Language;
using kestryn::SourceTemplate;

// Converts in.txt into out.src in dir, the names typed through a pipe.
ConvertOutcome Convert(const std::string& dir, const SourceTemplate& tpl) {
  kestryn::ScriptedBytes keys("in.txt\rout.src\r");
  kestryn::Keyboard keyboard(keys, /*terminal_mode=*/false);
  kestryn::StringSink screen;
  kestryn::StreamConsole console(screen);
  kestryn::FileSystem files(dir);
  kestryn::InOut io(keyboard, console, files);
  return kestryn::ConvertText(io, tpl);
}

using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Fail;

// --- The model.

constexpr std::size_t kLongestLine = 179;  // longer lines go out in pieces of this
constexpr unsigned kLastNumber = 65529;    // GW-BASIC's largest line number

struct Expected {
  std::string file;
  ConvertOutcome outcome = ConvertOutcome::kDone;
};

// The text as the file reader delivers it (CR LF, a lone CR, a lone LF and
// 30 each a line end; 26 the end; the text before the end a last line), each
// line converted: number, prefix, text up to a NUL, suffix, extra lines;
// header before and trailer after, every line ending CR LF.
Expected Model(const std::string& text, const SourceTemplate& tpl) {
  Expected e;
  auto line = [&e](std::string_view s) {
    e.file += s;
    e.file += "\r\n";
  };
  for (std::string_view l : tpl.header_lines) line(l);
  unsigned number = 10;
  std::string buffer;
  auto emit = [&]() -> bool {
    std::string out;
    if (tpl.numbered) {
      if (number > kLastNumber) return false;
      std::string digits = std::to_string(number);
      out = std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits + "  ";
      number += 10;
    }
    out += tpl.line_prefix;
    out += buffer.substr(0, buffer.find('\0'));
    out += tpl.line_suffix;
    line(out);
    for (std::string_view l : tpl.extra_lines) line(l);
    buffer.clear();
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 26) break;
    if (c == 13 || c == 10 || c == 30) {
      if (c == 13 && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (!emit()) {
        e.outcome = ConvertOutcome::kNumberLimit;
        return e;
      }
      continue;
    }
    if (buffer.size() == kLongestLine && !emit()) {
      e.outcome = ConvertOutcome::kNumberLimit;
      return e;
    }
    buffer.push_back(static_cast<char>(c));
  }
  if (!buffer.empty() && !emit()) {
    e.outcome = ConvertOutcome::kNumberLimit;
    return e;
  }
  for (std::string_view l : tpl.trailer_lines) line(l);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kestryn::fuzz::ScratchDir dir;
  if (size == 0) return 0;
  const auto language = static_cast<Language>(data[0] % 7);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const SourceTemplate& tpl = kestryn::TemplateFor(language);

  dir.Empty();
  dir.Write("in.txt", text);
  ConvertOutcome outcome;
  try {
    outcome = Convert(dir.str(), tpl);
  } catch (const kestryn::ProgramExit& e) {
    Fail("the conversion ended the program", "code " + std::to_string(e.code));
  }
  const Expected want = Model(text, tpl);
  const std::string what = "language " + std::to_string(data[0] % 7);
  CheckEqual(static_cast<int>(outcome), static_cast<int>(want.outcome), ("wrong outcome, " + what).c_str(), text);
  CheckEqual(dir.Read("out.src"), want.file, ("wrong generated source, " + what).c_str(), text);
  return 0;
}
