#pragma once

// The test doubles of the platform's narrow interfaces: keys from a script,
// output into a string. Linked by the tests and the fuzz targets only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <map>
#include <memory>
#include <optional>

#include "platform/console/command_line.h"
#include "platform/console/line_input.h"
#include "platform/posix/files.h"
#include "platform/posix/process_runner.h"
#include "platform/posix/terminal.h"
#include "platform/text/byte_streams.h"

namespace kestryn {

// Bytes from fixed chunks. A read with a timeout that reaches the end of a
// chunk reports kTimeout before the next chunk starts, so a script can hold a
// lone Esc apart from the bytes that follow it: {"\x1b", "abc"}.
class ScriptedBytes final : public ByteSource {
 public:
  explicit ScriptedBytes(std::string bytes) { chunks_.push_back(std::move(bytes)); }
  explicit ScriptedBytes(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  int Read(int timeout_ms) override;
  // How many bytes have been taken so far.
  std::size_t consumed() const { return consumed_; }

 private:
  std::vector<std::string> chunks_;
  std::size_t chunk_ = 0;
  std::size_t pos_ = 0;
  std::size_t consumed_ = 0;
};

class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// A terminal that changes nothing and is there (present) or not: the bytes
// of a test read as a terminal would send them, or as a stream.
class InertTerminal final : public TerminalControl {
 public:
  explicit InertTerminal(bool present) : present_(present) {}
  bool present() const override { return present_; }
  void SetMode(Mode m) override { mode_ = m; }
  Mode mode() const override { return mode_; }
  void DiscardInput() override {}
  std::optional<TerminalSize> Size() const override { return std::nullopt; }

 private:
  bool present_;
  Mode mode_ = Mode::kKeys;
};

// Line input over a test's bytes: read as typed at a terminal (no terminal's
// mode is changed) or as from a pipe.
class TestLineInput : private std::unique_ptr<InertTerminal>, public LineInput {
 public:
  TestLineInput(ByteSource& source, bool terminal, bool utf8 = true, ByteSink* echo = nullptr)
      : std::unique_ptr<InertTerminal>(std::make_unique<InertTerminal>(terminal)),
        LineInput(source, **this, {.utf8 = utf8, .echo = echo}) {}
};

// A terminal that only notes what it is asked.
class RecordingTerminal final : public TerminalControl {
 public:
  bool present() const override { return true; }
  void SetMode(Mode m) override {
    mode_ = m;
    modes.push_back(m);
  }
  Mode mode() const override { return mode_; }
  void DiscardInput() override { ++discards; }
  std::optional<TerminalSize> Size() const override { return size; }

  std::vector<Mode> modes;  // every mode set, in order
  int discards = 0;
  std::optional<TerminalSize> size = TerminalSize{25, 80};

 private:
  Mode mode_ = Mode::kUser;
};

// A test double that records each call and starts nothing. A path in
// results gives that status; any other exits with 0.
class RecordingRunner final : public ProcessRunner {
 public:
  struct Call {
    std::string path;
    std::string tail;
    bool operator==(const Call&) const = default;
  };
  RunStatus Run(std::string_view path, std::string_view tail) override {
    calls.push_back({std::string(path), std::string(tail)});
    if (auto it = results.find(path); it != results.end()) return it->second;
    return RunStatus{RunStatus::Kind::kExited, 0, ""};
  }
  std::vector<Call> calls;
  std::map<std::string, RunStatus, std::less<>> results;
};

// A hand-off that only counts, for tests.
class RecordingHandOff final : public TerminalHandOff {
 public:
  void Release() override { ++releases; }
  void Reclaim() override { ++reclaims; }
  int releases = 0;
  int reclaims = 0;
};

// Standard input and output as named files of a FileSystem, standard
// error's lines kept in a string: for tests.
class FileStreams final : public StandardStreams {
 public:
  FileStreams(const FileSystem& files, std::string input, std::string output)
      : files_(files), input_(std::move(input)), output_(std::move(output)) {}
  std::unique_ptr<InputFile> Input(int* err) override { return files_.OpenInput(input_, err); }
  std::unique_ptr<OutputFile> Output(const InputFile* not_this, int* err) override {
    return files_.CreateOutput(output_, not_this, err);
  }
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
