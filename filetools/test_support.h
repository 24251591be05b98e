#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "platform/console_main.h"
#include "platform/files.h"
#include "platform/in_out.h"
#include "platform/keyboard.h"

namespace kestryn::testing {

// A directory of the test's own, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("filetools." + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void Write(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ / name, std::ios::binary) << contents;
  }

 private:
  std::filesystem::path path_;
};

struct LineRun {
  std::string output;
  int code;
};

// Runs a line program on scripted keys in dir: from a pipe (every byte a
// key), or typed at a UTF-8 terminal.
inline LineRun RunLineProgram(const std::function<int(InOut&)>& program, std::string keys,
                              const std::filesystem::path& dir, bool terminal = false) {
  ScriptedBytes source(std::move(keys));
  Keyboard keyboard(source, terminal);
  StringSink sink;
  StreamConsole console(sink);
  FileSystem files(dir.string());
  InOut io(keyboard, console, files);
  int code = CatchExit([&] { return program(io); });
  return {sink.text(), code};
}

}  // namespace kestryn::testing
