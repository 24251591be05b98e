#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace kestryn {

// What became of a child program.
struct RunStatus {
  enum class Kind { kFailedToStart, kExited, kSignalled };
  Kind kind = Kind::kFailedToStart;
  int value = 0;  // errno, exit code, or signal number, by kind
};

// Starts a child program and waits for it to end.
//
// path: used exactly as typed, relative to the current directory; no PATH
// search, no extension added. tail: the command tail, split into words at
// blanks and tabs, passed as the child's arguments. "c:command.com" and
// "c:\command.com" (any case) name the command interpreter.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual RunStatus Run(std::string_view path, std::string_view tail) = 0;
};

// A test double that records each call and starts nothing.
class RecordingRunner final : public ProcessRunner {
 public:
  struct Call {
    std::string path;
    std::string tail;
    bool operator==(const Call&) const = default;
  };
  RunStatus Run(std::string_view path, std::string_view tail) override {
    calls.push_back({std::string(path), std::string(tail)});
    return RunStatus{RunStatus::Kind::kExited, 0};
  }
  std::vector<Call> calls;
};

}  // namespace kestryn
