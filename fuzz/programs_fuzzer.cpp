// Every program's whole dialogue in-process on random keys, in a scratch
// folder with a few files to find; child programs are recorded, not run.
// A program must end (by its own choice, or when the keys run out) with one
// of its exit codes, and a screen program's terminal must show its model.
//
// Input: the first byte picks the program and whether the keys come from a
// terminal or a pipe; the rest are the keys, 0xFF a pause in typing.

#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/testing/terminal_emulator.h"

// --- The code under test.
#include "banners/credits.h"
#include "converters/scrivo2.h"
#include "converters/scrivo3.h"
#include "converters/tobasic.h"
#include "filetools/fileflag.h"
#include "filetools/filewright.h"
#include "launcher/rundeck.h"
#include "payroll/paydex.h"
#include "platform/console/console_main.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/line_input.h"
#include "platform/console/screen_console.h"
#include "platform/console/stream_console.h"
#include "platform/posix/file_system.h"
#include "platform/posix/process_runner.h"
#include "platform/testing/doubles.h"
#include "platform/testing/screen_fixture.h"
#include "platform/text/byte_streams.h"
#include "platform/text/program_exit.h"

namespace {

using kestryn::InOut;
using kestryn::ScreenIo;

struct Outcome {
  int code;
  std::string screen_error;  // what the terminal was sent that it should not have been
};

// On a terminal the console sends no escape sequence but its clear: typed
// keys and file text never reach it as controls.
std::string StrayEscape(std::string text) {
  static constexpr std::string_view kClear = "\x1b[H\x1b[2J";
  for (std::size_t at; (at = text.find(kClear)) != std::string::npos;) text.erase(at, kClear.size());
  const std::size_t esc = text.find('\x1b');
  if (esc == std::string::npos) return {};
  return "an escape character reached the terminal: \"" + kestryn::fuzz::Escaped(text.substr(esc, 16)) + "\"";
}

// A line program over the console chain: keys, console, files in dir.
Outcome OnConsole(const std::vector<std::string>& keys, bool terminal, const std::string& dir,
                  const std::function<int(InOut&)>& program) {
  kestryn::ScriptedBytes source(keys);
  kestryn::Keyboard keyboard(source, {.terminal = terminal});
  kestryn::StringSink sink;
  kestryn::StreamConsole console(sink, /*control_glyphs=*/terminal);
  kestryn::FileSystem files(dir);
  int code;
  try {
    InOut io(keyboard, console, files);
    code = program(io);
  } catch (const kestryn::ProgramExit& e) {
    code = e.code;
  }
  return {code, terminal ? StrayEscape(sink.text()) : std::string()};
}

// A program that leaves line editing to the terminal, from a pipe.
Outcome OnLines(const std::vector<std::string>& keys,
                const std::function<int(kestryn::LineInput&, kestryn::ByteSink&)>& program) {
  kestryn::ScriptedBytes source(keys);
  kestryn::TestLineInput input(source, /*terminal=*/false);
  kestryn::StringSink out;
  return {kestryn::CatchExit([&] { return program(input, out); }), {}};
}

// A screen program on the in-process screen; its terminal checked at the end.
Outcome OnScreen(const std::vector<std::string>& keys, bool terminal, const std::string& dir,
                 const std::function<int(ScreenIo&)>& program) {
  kestryn::ScreenFixture screen(keys, dir, terminal);
  const int code = screen.Run(program);
  kestryn::testing::TerminalEmulator emulator;
  std::string e = emulator.Feed(screen.terminal());
  if (e.empty()) e = emulator.Differences(screen.model());
  return {code, e.empty() ? e : "the terminal differs from the screen model: " + e};
}

struct Program {
  const char* name;
  std::set<int> codes;  // the exit codes it may end with
  std::function<Outcome(const std::vector<std::string>&, bool, const std::string&)> run;
};

const std::vector<Program>& Programs() {
  using Keys = const std::vector<std::string>&;
  static const std::vector<Program> programs = {
      {"scrivo2",
       {0, 1, 6},
       [](Keys k, bool t, const std::string& d) { return OnConsole(k, t, d, kestryn::RunScrivo2); }},
      {"scrivo3",
       {0, 1, 6},
       [](Keys k, bool t, const std::string& d) { return OnScreen(k, t, d, kestryn::RunScrivo3); }},
      {"tobasic",
       {0, 1, 6},
       [](Keys k, bool, const std::string& d) {
         return OnLines(k, [&d](kestryn::LineInput& in, kestryn::ByteSink& out) {
           kestryn::FileSystem files(d);
           return kestryn::RunTobasic(in, out, files);
         });
       }},
      {"paydex",
       {0, 6},
       [](Keys k, bool t, const std::string& d) {
         return OnConsole(k, t, d, [](InOut& io) {
           kestryn::RecordingRunner runner;
           return kestryn::RunPaydex(io, runner);
         });
       }},
      {"filewright",
       {0, 6},
       [](Keys k, bool t, const std::string& d) {
         return OnScreen(k, t, d, [](ScreenIo& s) {
           kestryn::RecordingRunner runner;
           return kestryn::RunFilewright(s, runner);
         });
       }},
      {"fileflag",
       {0, 6},
       [](Keys k, bool t, const std::string& d) { return OnConsole(k, t, d, kestryn::RunFileflag); }},
      {"rundeck",
       {0, 6, kestryn::kExitAsSigint},
       [](Keys k, bool, const std::string&) {
         return OnLines(k, [](kestryn::LineInput& in, kestryn::ByteSink& out) {
           kestryn::RecordingRunner runner;
           return kestryn::RunRundeck(in, out, runner);
         });
       }},
      {"credits",
       {0},
       [](Keys, bool, const std::string&) {
         kestryn::StringSink sink;
         kestryn::StreamConsole console(sink);
         return Outcome{kestryn::RunCredits(console), {}};
       }},
  };
  return programs;
}

// The files a dialogue may name: a letter, a program, a read-only file.
void Populate(const kestryn::fuzz::ScratchDir& dir) {
  std::ofstream(dir.path() / "letter.doc", std::ios::binary) << "Dear Sir,\r\n\"quoted\"\r\n";
  std::ofstream(dir.path() / "a.txt", std::ios::binary) << "text\nwith\rends";
  std::ofstream(dir.path() / "prog.exe", std::ios::binary) << "MZ";
  std::ofstream(dir.path() / "locked.txt", std::ios::binary) << "locked";
  std::filesystem::permissions(dir.path() / "locked.txt",
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kestryn::fuzz::ScratchDir dir;
  if (size == 0) return 0;
  const Program& program = Programs()[data[0] % Programs().size()];
  const bool terminal = data[0] & 0x80;
  // Names stay inside the scratch folder: no '/' reaches a program.
  std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char& c : keys)
    if (c == '/') c = '_';

  dir.Empty();
  Populate(dir);
  const Outcome outcome = program.run(kestryn::fuzz::SplitChunks(keys), terminal, dir.str());
  const std::string where = std::string(program.name) + (terminal ? " (terminal keys)" : " (pipe)") + " on \"" +
                            kestryn::fuzz::Escaped(keys) + "\"";
  kestryn::fuzz::Check(program.codes.count(outcome.code) == 1,
                       "ended with an exit code it does not give: " + std::to_string(outcome.code), where);
  kestryn::fuzz::Check(outcome.screen_error.empty(), outcome.screen_error, where);
  return 0;
}
