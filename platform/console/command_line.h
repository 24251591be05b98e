#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/program_info.h"

namespace kestryn {

class FileSystem;
class InputFile;
class OutputFile;

class ByteSink;

// Exit code of a command line the program cannot take.
inline constexpr int kExitUsage = 2;

// The --version line: the name, the program's own version where it has
// one, and the suite's version.
std::string VersionLine(const ProgramInfo& info);

// "NAME: TEXT; see 'NAME --help'", the line for a command line refused.
std::string UsageError(const ProgramInfo& info, std::string_view text);

// "NAME: WHAT: REASON", the line for an operation on WHAT (a file, a
// standard stream) that failed with the errno value err.
std::string FailureLine(const ProgramInfo& info, std::string_view what, int err);

// --help or --version anywhere before "--" (the first of them when both are
// given, whatever else the command line holds): the text on out and 0 (1
// when out could not take it). After "--" they are operands. A program that
// takes no arguments refuses any other argument (but a lone "--") with one
// line on err and kExitUsage. Nothing otherwise: the program goes on to its
// own command line or its dialogue.
std::optional<int> StandardOptions(std::span<const std::string> args, const ProgramInfo& info, ByteSink& out,
                                   ByteSink& err);

// The first thing every entry helper (program_main.h) does. The standard
// descriptors are made safe (a closed one is opened on /dev/null, so that no
// file the program opens takes its place; a write to a standard output that
// was closed fails), a file-size limit shows as a failed write instead of a
// kill (for every program, tobasic's error 61 among them), then
// StandardOptions on the real standard output and error.
std::optional<int> HandleStandardOptions(int argc, char** argv, const ProgramInfo& info);

// The last thing: the program's exit code, or 1 with one line on standard
// error when standard output could not be written.
int ExitStatus(int code, const ProgramInfo& info);

// The arguments after the program's name.
std::vector<std::string> ArgumentsOf(int argc, char** argv);

// An option a program knows: its long name, its letter (0 for none), and
// whether it takes a value.
struct OptionDef {
  std::string_view long_name;
  char letter;
  bool takes_value;
};

struct ParsedArguments {
  struct Option {
    std::size_t index;  // which of the definitions
    std::string value;
  };
  std::vector<Option> options;  // in the order given
  std::vector<std::string> operands;
  std::string error;  // empty, or why the command line is refused
};

// The arguments read by getopt_long's rules ("-" is an operand, "--" ends
// the options).
ParsedArguments ParseArguments(std::span<const std::string> args, std::span<const OptionDef> defs);

// Standard input, output and error for the command-line modes; tests give
// files and a string of their own.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Standard input as a file to read; null with *err when it cannot be read.
  virtual std::unique_ptr<InputFile> Input(int* err) = 0;
  // Standard output as a file to write; refused (EBUSY) when it is the
  // file not_this.
  virtual std::unique_ptr<OutputFile> Output(const InputFile* not_this, int* err) = 0;
  // One line on standard error (the line end is added). Control
  // characters in it (a file name's, say) are shown as '?', so that no name
  // can drive the terminal.
  void Error(std::string_view line) { WriteError(Printable(line)); }

  // Text with its control characters shown as '?'.
  static std::string Printable(std::string_view text);

 protected:
  virtual void WriteError(std::string_view line) = 0;
};

// The process's own descriptors 0, 1 and 2.
class ProcessStreams final : public StandardStreams {
 public:
  std::unique_ptr<InputFile> Input(int* err) override;
  std::unique_ptr<OutputFile> Output(const InputFile* not_this, int* err) override;

 protected:
  void WriteError(std::string_view line) override;
};

// Writes text to standard output, for a listing a program gives of itself
// (the words its completion offers); 0, or 1 with the failure said.
int WriteListing(StandardStreams& streams, const ProgramInfo& info, std::string_view text);

// A program's command-line mode: its arguments (after the name) in, files
// and standard streams through the layers given, the exit code out.
using CommandMode = int (*)(std::span<const std::string> args, const ProgramInfo& info, const FileSystem& files,
                            StandardStreams& streams);

// A command-line mode on the real process: names relative to the current
// directory, the process's standard streams, the status as ExitStatus gives it.
int RunCommandLine(int argc, char** argv, const ProgramInfo& info, CommandMode mode);

// The name a standard stream is reported by.
inline constexpr std::string_view kStandardInputName = "standard input";
inline constexpr std::string_view kStandardOutputName = "standard output";

}  // namespace kestryn
