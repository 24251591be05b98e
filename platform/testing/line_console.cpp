/*
 * Joins a key script, a keyboard, a console that writes into a string and a folder's files into
 * one InOut, so that a line program runs inside the test process and its output can be read back.
 * A command-line mode does without that chain: it gets a FileStreams over the folder, whose
 * opening methods stand at the end.
 */
#include "platform/testing/line_console.h"

#include "platform/console/command_line.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/stream_console.h"
#include "platform/posix/files.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/text/program_exit.h"

namespace kestryn::testing {

// Members are built in the order of their declaration and destroyed in reverse, so each part
// stands after those it is handed, and io comes last.
struct LineConsole::Chain {
  Chain(std::vector<std::string> key_chunks, const std::string& dir, bool terminal, bool utf8)
      : source(std::move(key_chunks)),
        keyboard(source, {.terminal = terminal, .utf8 = utf8}),
        console(sink),
        files(dir),
        io(keyboard, console, files) {}

  ScriptedBytes source;
  Keyboard keyboard;
  StringSink sink;
  StreamConsole console;
  FileSystem files;
  InOut io;
};

LineConsole::LineConsole(std::vector<std::string> key_chunks, const std::string& dir, bool terminal, bool utf8)
    : chain_(std::make_unique<Chain>(std::move(key_chunks), dir, terminal, utf8)) {}

// Defined here because unique_ptr needs the complete Chain to delete it.
LineConsole::~LineConsole() = default;

InOut& LineConsole::io() { return chain_->io; }
Keyboard& LineConsole::keys() { return chain_->keyboard; }
const FileSystem& LineConsole::files() const { return chain_->files; }
const std::string& LineConsole::output() const { return chain_->sink.text(); }
void LineConsole::ClearOutput() { chain_->sink.clear(); }
std::size_t LineConsole::keys_consumed() const { return chain_->source.consumed(); }

LineRun RunLineProgram(const std::function<int(InOut&)>& program, std::string keys, const std::filesystem::path& dir,
                       bool terminal) {
  LineConsole console(std::move(keys), dir.string(), terminal);
  int code;
  try {
    code = program(console.io());
  } catch (const ProgramExit& e) {
    // What was written before the exit stays in the sink, so the result still carries it.
    code = e.code;
  }
  return {console.output(), code};
}

CommandRun RunCommandInDir(const CommandLineMode& mode, const std::vector<std::string>& args, const ProgramInfo& info,
                           const std::filesystem::path& dir) {
  FileSystem files(dir.string());
  FileStreams streams(files, "stdin", "stdout");
  // The mode has to finish before errors() is read, or its later messages would be missing.
  int code = mode(args, info, files, streams);
  return {code, streams.errors()};
}

}  // namespace kestryn::testing

namespace kestryn {

std::unique_ptr<InputFile> FileStreams::Input(int* err) { return files_.OpenInput(input_, err); }
std::unique_ptr<OutputFile> FileStreams::Output(const InputFile* not_this, int* err) {
  return files_.CreateOutput(output_, not_this, err);
}

}  // namespace kestryn
