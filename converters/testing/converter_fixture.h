#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/byte_source.h"
#include "platform/byte_sink.h"
#include "platform/files.h"
#include "platform/in_out.h"
#include "platform/program_exit.h"

namespace kestryn::testing {

// A scratch directory with a scripted keyboard and a captured screen: one
// whole dialogue runs in-process against real files.
class ConverterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kestryn-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  // Runs a program over the keys and gives its exit code; screen() holds
  // what it wrote.
  template <typename Program>
  int Run(const std::string& keys, Program program, bool terminal = false) {
    ScriptedBytes source(keys);
    Keyboard keyboard(source, terminal);
    screen_.clear();
    StreamConsole console(screen_);
    FileSystem files(dir_.string());
    try {
      InOut io(keyboard, console, files);
      return program(io);
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }

  const std::string& screen() const { return screen_.text(); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  StringSink screen_;
};

}  // namespace kestryn::testing
