#pragma once

// The doubles of the console's interfaces: line input over a test's bytes,
// standard streams as files of a folder. Part of kestryn_test_console.

#include <memory>
#include <string>
#include <string_view>

#include "platform/console/command_line.h"
#include "platform/console/line_input.h"
#include "platform/testing/posix_doubles.h"

namespace kestryn {

class FileSystem;

// Line input over a test's bytes: read as typed at a terminal (no terminal's
// mode is changed) or as from a pipe.
class TestLineInput : private std::unique_ptr<InertTerminal>, public LineInput {
 public:
  TestLineInput(ByteSource& source, bool terminal, bool utf8 = true, ByteSink* echo = nullptr)
      : std::unique_ptr<InertTerminal>(std::make_unique<InertTerminal>(terminal)),
        LineInput(source, **this, {.utf8 = utf8, .echo = echo}) {}
};

// Standard input and output as named files of a FileSystem, standard
// error's lines kept in a string: for tests.
class FileStreams final : public StandardStreams {
 public:
  FileStreams(const FileSystem& files, std::string input, std::string output)
      : files_(files), input_(std::move(input)), output_(std::move(output)) {}
  std::unique_ptr<InputFile> Input(int* err) override;
  std::unique_ptr<OutputFile> Output(const InputFile* not_this, int* err) override;
  const std::string& errors() const { return errors_; }

 protected:
  void WriteError(std::string_view line) override { errors_.append(line).append("\n"); }

 private:
  const FileSystem& files_;
  std::string input_;
  std::string output_;
  std::string errors_;
};

}  // namespace kestryn
