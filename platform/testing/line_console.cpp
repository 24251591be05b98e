#include "platform/testing/line_console.h"

#include "platform/testing/console_doubles.h"
#include "platform/text/program_exit.h"

namespace kestryn::testing {

LineConsole::LineConsole(std::vector<std::string> key_chunks, const std::string& dir, bool terminal, bool utf8)
    : source_(std::move(key_chunks)),
      keyboard_(source_, {.terminal = terminal, .utf8 = utf8}),
      console_(sink_),
      files_(dir),
      io_(keyboard_, console_, files_) {}

LineRun RunLineProgram(const std::function<int(InOut&)>& program, std::string keys, const std::filesystem::path& dir,
                       bool terminal) {
  LineConsole console(std::move(keys), dir.string(), terminal);
  int code;
  try {
    code = program(console.io());
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  return {console.output(), code};
}

CommandRun RunCommandInDir(const CommandLineMode& mode, const std::vector<std::string>& args, const ProgramInfo& info,
                           const std::filesystem::path& dir) {
  FileSystem files(dir.string());
  FileStreams streams(files, "stdin", "stdout");
  int code = mode(args, info, files, streams);
  return {code, streams.errors()};
}

}  // namespace kestryn::testing
