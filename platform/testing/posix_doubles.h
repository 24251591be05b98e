#pragma once

// The doubles of the system's interfaces that a test hands in: terminals
// that change nothing, a runner that starts nothing, a hand-off that only
// counts. Header-only, over kestryn_posix.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/process_runner.h"
#include "platform/posix/terminal.h"

namespace kestryn {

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

}  // namespace kestryn
