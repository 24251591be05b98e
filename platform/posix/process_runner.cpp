#include "platform/posix/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/posix/command_interpreter.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/file_errors.h"
#include "platform/posix/job_control.h"
#include "platform/posix/write_all.h"
#include "platform/text/glyphs.h"
#include "platform/text/key_reader.h"
#include "platform/text/marks.h"
#include "platform/text/utf8.h"

extern char** environ;

namespace kestryn {
namespace {

RunStatus Failed(int err, std::string file) { return RunStatus{RunStatus::Kind::kFailedToStart, err, std::move(file)}; }

RunStatus Ended(int status) {
  if (WIFSIGNALED(status)) return RunStatus{RunStatus::Kind::kSignalled, WTERMSIG(status), ""};
  return RunStatus{RunStatus::Kind::kExited, WEXITSTATUS(status), ""};
}

// A child program runs as a job-control shell runs a job (JobControl):
// in a process group of its own with the terminal's foreground, its stops
// and ours one job's, an ending of ours its end. The terminal's mode is
// handed over and back around it all.
class ChildRun {
 public:
  explicit ChildRun(TerminalHandOff* terminal) : hand_back_{terminal}, job_(terminal ? terminal->control() : nullptr) {
    if (terminal) terminal->Release();
  }
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // In the child, before it becomes the program: false when we have died.
  bool PrepareChild() const { return job_.PrepareChild(); }
  void Started(pid_t pid) { job_.Started(pid); }

  RunStatus Wait() {
    int status = 0;
    // The child did start (with SIGCHLD ignored it was reaped for us): how
    // it ended is not known, and there is no start to report.
    if (!job_.Wait(&status)) return Failed(errno, "");
    return Ended(status);
  }

 private:
  // Our mode comes back after the job control has put our own dispositions
  // back (members end in reverse order), so that a stop in between is one
  // we handle as ours, with the terminal given back first.
  struct HandBack {
    TerminalHandOff* terminal;
    ~HandBack() {
      if (terminal) terminal->Reclaim();
    }
  };

  HandBack hand_back_;
  JobControl job_;
};

// Reads the errno a child sent before its exec failed; 0 once the exec has
// closed the pipe.
int ExecError(int fd) {
  int err = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &err, sizeof err);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
  }
}

// Starts file with the given arguments (argv[0] first) and waits. The child
// gets the default actions for the signals we ignore or catch meanwhile,
// and for the terminal's job-control signals whatever we inherited: a read
// before the terminal is its own stops it until it is (where an ignored
// SIGTTIN would make the read fail).
RunStatus SpawnAndWait(const std::string& file, const std::vector<std::string>& args, TerminalHandOff* terminal) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  ChildRun run(terminal);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Failed(errno, file);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return Failed(err, file);
  }
  if (pid == 0) {
    ::close(report[0]);
    if (!run.PrepareChild()) ::_exit(128 + SIGHUP);
    ::execve(file.c_str(), argv.data(), environ);
    const int err = errno;
    [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  run.Started(pid);
  const int err = ExecError(report[0]);
  ::close(report[0]);
  if (err != 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Failed(err, file);
  }
  return run.Wait();
}

// Runs one of the command interpreter's own commands (named by path) in a
// child process of ours; the body's result is the child's exit code.
RunStatus ForkAndWait(const std::string& path, const std::function<int()>& body, TerminalHandOff* terminal) {
  ChildRun run(terminal);
  pid_t pid = ::fork();
  if (pid < 0) return Failed(errno, path);
  if (pid == 0) {
    if (!run.PrepareChild()) ::_exit(128 + SIGHUP);
    ::_exit(body());
  }
  run.Started(pid);
  return run.Wait();
}

void WriteOut(std::string_view s) { WriteAll(STDOUT_FILENO, s); }

int ListDirectory(const InterpreterJob& job, bool utf8) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::current_path(ec);
  std::vector<DirEntry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    DirEntry e;
    e.name = it->path().filename().string();
    std::error_code ec2;
    e.directory = it->is_directory(ec2);
    if (!e.directory) {
      auto size = it->file_size(ec2);
      e.size = ec2 ? 0 : size;
      // Any execute bit, whoever may use it: what ls shows as a program.
      constexpr auto kExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
      const fs::file_status st = it->status(ec2);
      e.executable = !ec2 && fs::is_regular_file(st) && (st.permissions() & kExec) != fs::perms::none;
    }
    entries.push_back(std::move(e));
  }
  std::string text = FormatDirListing(dir.string(), std::move(entries), job.pattern, job.wide, utf8, job.executables);
  WriteOut(text);
  return text.ends_with("File not found\r\n") ? 1 : 0;
}

// One key from the terminal, taken whole (an arrow or a function key is a
// whole escape sequence).
void ReadOneTerminalKey(bool utf8) {
  FdByteSource input(STDIN_FILENO);
  KeyReader keys(input, {.utf8 = utf8});
  (void)keys.Next();
}

// The prompt, then one key: at a terminal without waiting for Enter (the
// terminal's mode set through terminal, when there is one to set).
int Pause(TerminalControl* terminal, bool utf8) {
  WriteOut(kPausePrompt);
  const bool tty = ::isatty(STDIN_FILENO) == 1;
  if (tty) {
    const bool set = terminal != nullptr && terminal->present();
    const TerminalControl::Mode saved = set ? terminal->mode() : TerminalControl::Mode::kUser;
    if (set) terminal->SetMode(TerminalControl::Mode::kKeys);
    ReadOneTerminalKey(utf8);
    if (set) terminal->SetMode(saved);
  } else {
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
  }
  WriteOut(kCrLf);
  return 0;
}

RunStatus RunInterpreter(std::string_view path, std::string_view tail, TerminalHandOff* terminal, bool utf8) {
  const std::string name(path);
  InterpreterJob job = ParseInterpreterTail(tail);
  switch (job.kind) {
    case InterpreterJob::Kind::kShell: {
      const char* shell = std::getenv("SHELL");
      std::string file = (shell && *shell) ? shell : "/bin/sh";
      return SpawnAndWait(file, {file}, terminal);
    }
    case InterpreterJob::Kind::kDir:
      return ForkAndWait(
          name, [&job, utf8] { return ListDirectory(job, utf8); }, terminal);
    case InterpreterJob::Kind::kPause: {
      TerminalControl* control = terminal ? terminal->control() : nullptr;
      return ForkAndWait(
          name, [control, utf8] { return Pause(control, utf8); }, terminal);
    }
    case InterpreterJob::Kind::kCommand: return SpawnAndWait("/bin/sh", {"/bin/sh", "-c", job.command}, terminal);
  }
  return Failed(EINVAL, name);
}

// Columns a name takes on a terminal: one per character (a UTF-8 lead byte
// or a byte on its own).
bool StartsCharacter(char c) { return !utf8::IsFollower(static_cast<std::uint8_t>(c)); }
std::size_t Columns(std::string_view s) { return utf8::Characters(s); }

// The name in at most columns columns: whole when it fits, else its first
// and last characters around "...".
std::string CutInTheMiddle(const std::string& name, std::size_t columns) {
  if (Columns(name) <= columns) return name;
  constexpr std::string_view kMark = "...";
  const std::size_t keep = columns > kMark.size() ? columns - kMark.size() : 0;
  std::size_t head = 0, seen = 0;
  while (head < name.size() && (seen < (keep + 1) / 2 || !StartsCharacter(name[head]))) {
    if (StartsCharacter(name[head])) ++seen;
    ++head;
  }
  std::size_t tail = name.size();
  for (seen = 0; tail > head && seen < keep / 2;) {
    --tail;
    if (StartsCharacter(name[tail])) ++seen;
  }
  return name.substr(0, head) + std::string(kMark) + name.substr(tail);
}

}  // namespace

std::string StartFailureLine(std::string_view caller, const RunStatus& status) {
  if (status.kind != RunStatus::Kind::kFailedToStart || status.file.empty()) return "";
  // The shells' word for a missing program; the system's text otherwise, in
  // the lower case of a message's middle.
  std::string reason = status.value == ENOENT ? "not found" : ErrorText(status.value);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  constexpr std::size_t kColumns = 79;
  const std::string prefix = std::string(caller) + ": ";
  const std::string suffix = ": " + reason;
  const std::size_t fixed = Columns(prefix) + Columns(suffix);
  const std::size_t room = fixed + 5 < kColumns ? kColumns - fixed : 5;
  return ControlsAsQuestionMarks(prefix + CutInTheMiddle(status.file, room) + suffix);
}

RunStatus PosixProcessRunner::Run(std::string_view path, std::string_view tail) {
  if (path.empty()) return Failed(ENOENT, "");
  if (IsCommandInterpreter(path)) return RunInterpreter(path, tail, terminal_, utf8_);

  // A bare name is a file of the current directory, never one found on PATH.
  std::string file(path);
  if (file.find('/') == std::string::npos) file = "./" + file;
  std::vector<std::string> args{std::string(path)};
  for (std::string& word : SplitTail(tail)) args.push_back(std::move(word));
  return SpawnAndWait(file, args, terminal_);
}

}  // namespace kestryn
