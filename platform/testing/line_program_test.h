#pragma once

// A GoogleTest fixture for a line program's whole dialogue in-process: a
// scratch folder of real files, scripted keys and the captured screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"

namespace kestryn::testing {

class LineProgramTest : public ::testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) { scratch_.Write(name, bytes); }
  std::string ReadFile(const std::string& name) const { return scratch_.Read(name); }
  bool Exists(const std::string& name) const { return scratch_.Exists(name); }

  // Runs a program over the keys and gives its exit code (a ProgramExit's
  // too); screen() holds what it wrote.
  template <typename Program>
  int Run(const std::string& keys, Program program, bool terminal = false) {
    LineRun run = RunLineProgram(program, keys, scratch_.path(), terminal);
    screen_ = std::move(run.output);
    return run.code;
  }

  // Runs a command-line mode in the folder, standard input and output the
  // files "stdin" and "stdout" there; errors_ then holds standard error.
  int RunCommand(const CommandLineMode& mode, const std::vector<std::string>& args, const ProgramInfo& info) {
    CommandRun run = RunCommandInDir(mode, args, info, scratch_.path());
    errors_ = std::move(run.errors);
    return run.code;
  }

  const std::string& screen() const { return screen_; }
  const std::filesystem::path& dir() const { return scratch_.path(); }

  ScratchDir scratch_;
  std::string screen_;
  std::string errors_;
};

}  // namespace kestryn::testing
