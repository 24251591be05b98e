#pragma once

// The console chain of a line program in-process, and the runs of a line
// program and of a command-line mode in a folder (kestryn_test_console).

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <memory>

namespace kestryn {
class FileSystem;
class InOut;
class Keyboard;
class StandardStreams;
struct ProgramInfo;
}  // namespace kestryn

namespace kestryn::testing {

// The console chain of a line program in-process: keys from a script (every
// byte a key, as from a pipe, or decoded as typed at a UTF-8 terminal; chunk
// ends are pauses), output captured, file names relative to dir. At a
// terminal, utf8 says whether the locale's keys are UTF-8.
class LineConsole {
 public:
  explicit LineConsole(std::vector<std::string> key_chunks, const std::string& dir = ".", bool terminal = false,
                       bool utf8 = true);
  explicit LineConsole(std::string keys, const std::string& dir = ".", bool terminal = false, bool utf8 = true)
      : LineConsole(std::vector<std::string>{std::move(keys)}, dir, terminal, utf8) {}
  ~LineConsole();

  InOut& io();
  Keyboard& keys();
  const FileSystem& files() const;
  // What the program wrote so far.
  const std::string& output() const;
  void ClearOutput();
  // Bytes of the key script taken so far.
  std::size_t keys_consumed() const;

 private:
  // The chain is the source file's: a test that only passes the InOut on is
  // not rebuilt when a piece of the chain changes.
  struct Chain;
  std::unique_ptr<Chain> chain_;
};

struct LineRun {
  std::string output;
  int code;
};

// Runs a line program on the keys in dir; a ProgramExit gives its code.
LineRun RunLineProgram(const std::function<int(InOut&)>& program, std::string keys, const std::filesystem::path& dir,
                       bool terminal = false);

// A program's command-line mode run in dir, standard input and output the
// files "stdin" and "stdout" there.
struct CommandRun {
  int code;
  std::string errors;  // what went to standard error
};
using CommandLineMode =
    std::function<int(std::span<const std::string>, const ProgramInfo&, const FileSystem&, StandardStreams&)>;
CommandRun RunCommandInDir(const CommandLineMode& mode, const std::vector<std::string>& args, const ProgramInfo& info,
                           const std::filesystem::path& dir);

}  // namespace kestryn::testing
