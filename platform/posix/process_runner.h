#pragma once

#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal.h"

namespace kestryn {

// What became of a child program.
struct RunStatus {
  enum class Kind { kFailedToStart, kExited, kSignalled };
  Kind kind = Kind::kFailedToStart;
  int value = 0;  // errno, exit code, or signal number, by kind
  // kFailedToStart: the file the system was asked to start ("./tool" for
  // "tool"); empty when there is no start to report (no name was given, or
  // the child started and only waiting for it failed).
  std::string file;
};

// The one line that reports a child that could not be started,
// "CALLER: FILE: reason", or nothing for any other status and for a run of
// no name at all. The reason is short and in lower case ("not found",
// "permission denied"); control characters in the name show as '?'; a name
// too long for 79 columns is cut in its middle, marked "...".
std::string StartFailureLine(std::string_view caller, const RunStatus& status);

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

// Starts real child programs on this system.
//
// The child inherits the environment, the current directory and the terminal.
// While it runs, the terminal is handed back (terminal->Release(): the mode
// the user had before our program started) and the caller ignores SIGINT and
// SIGQUIT, so a Ctrl-C reaches the child alone; afterwards our mode and our
// signal handling come back. A stop while the child runs, the child's own
// (Ctrl-Z in it) or one sent to us, stops the child and us as one job, and a
// continue of us continues the child, in the terminal's foreground and its
// own terminal mode; a signal that ends us ends the child first. With
// standard input not a terminal, or the terminal's foreground not ours, the
// child stays in our process group. No shell ever sees a path or a tail,
// except the "/c" command given to the command interpreter. utf8: the
// terminal's character set, for the names the directory listing shows.
class PosixProcessRunner final : public ProcessRunner {
 public:
  explicit PosixProcessRunner(TerminalHandOff* terminal = nullptr, bool utf8 = true)
      : terminal_(terminal), utf8_(utf8) {}
  RunStatus Run(std::string_view path, std::string_view tail) override;

 private:
  TerminalHandOff* terminal_;
  bool utf8_;
};

// One run of a child program, as the programs ask for it. An empty path fails
// at once without reaching the runner; the status may be ignored.
inline RunStatus RunProgram(ProcessRunner& runner, std::string_view path, std::string_view tail) {
  if (path.empty()) return RunStatus{RunStatus::Kind::kFailedToStart, ENOENT, ""};
  return runner.Run(path, tail);
}

}  // namespace kestryn
