#include "platform/posix/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/command_interpreter.h"
#include "platform/posix/signals.h"
#include "platform/testing/posix_doubles.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

namespace fs = std::filesystem;

// What one run of the helper program wrote down.
struct Record {
  std::string argv0, cwd, sigint;
  std::vector<std::string> args;
  pid_t pid = 0;
  std::vector<std::string> notes;  // what it noted after the block
};

// Each test runs in a scratch directory holding the helper as "tool.exe" and
// "sub/tool.exe"; the helper's records go to a file there.
class ProcessRunnerOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::create_directory(dir_ / "sub");
    const fs::path helper = fs::path(KESTRYN_BIN_DIR) / "kestryn_record_args";
    fs::copy_file(helper, dir_ / "tool.exe");
    fs::copy_file(helper, dir_ / "sub" / "tool.exe");
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(old_cwd_); }

  std::vector<Record> Records() const {
    std::vector<Record> out;
    std::istringstream in(scratch_.Read("record.txt"));
    std::string line;
    Record r;
    while (std::getline(in, line)) {
      if (line.starts_with("argv0="))
        r.argv0 = line.substr(6);
      else if (line.starts_with("cwd="))
        r.cwd = line.substr(4);
      else if (line.starts_with("arg="))
        r.args.push_back(line.substr(4));
      else if (line.starts_with("sigint="))
        r.sigint = line.substr(7);
      else if (line.starts_with("pid="))
        r.pid = std::stoi(line.substr(4));
      else if (line.starts_with("note=") && !out.empty())
        out.back().notes.push_back(line.substr(5));
      else if (line == "end")
        out.push_back(std::exchange(r, Record{}));
    }
    return out;
  }

  // Runs with standard output sent to a file, and gives what was written.
  std::string RunCapturing(ProcessRunner& runner, std::string_view path, std::string_view tail, RunStatus* status,
                           std::string_view stdin_text = "") {
    const fs::path out_file = dir_ / "stdout.txt", in_file = dir_ / "stdin.txt";
    std::ofstream(in_file, std::ios::binary) << stdin_text;
    std::fflush(stdout);
    int saved_out = ::dup(STDOUT_FILENO), saved_in = ::dup(STDIN_FILENO);
    int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    in_fd_ = ::open(in_file.c_str(), O_RDONLY);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(in_fd_, STDIN_FILENO);
    *status = runner.Run(path, tail);
    stdin_offset_ = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_in, STDIN_FILENO);
    for (int fd : {saved_out, saved_in, out, in_fd_}) ::close(fd);
    return scratch_.Read("stdout.txt");
  }

  testing::ScratchDir scratch_;
  // The folder's real path, as a child's working directory shows it.
  const fs::path dir_ = fs::canonical(scratch_.path());
  const fs::path record_ = dir_ / "record.txt";
  testing::EnvGuard record_file_{"KESTRYN_RECORD_FILE", record_.string()};
  fs::path old_cwd_;
  int in_fd_ = -1;
  off_t stdin_offset_ = -1;
};

TEST_F(ProcessRunnerOnDisk, PathAsTypedAndTheTailsWords) {
  const struct {
    std::string_view path, tail;
    std::vector<std::string> args;
  } cases[] = {
      {"tool.exe", "", {}},
      {"tool.exe", "   ", {}},
      {"tool.exe", "one", {"one"}},
      {"tool.exe", "  a  b\tc ", {"a", "b", "c"}},
      {"sub/tool.exe", "x;y $HOME '*'", {"x;y", "$HOME", "'*'"}},  // no shell sees the tail
      {"./tool.exe", "-v", {"-v"}},
  };
  PosixProcessRunner runner;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " [" + std::string(c.tail) + "]");
    fs::remove(record_);
    RunStatus st = runner.Run(c.path, c.tail);
    EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
    EXPECT_EQ(st.value, 0);
    auto recs = Records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].argv0, c.path);
    EXPECT_EQ(recs[0].cwd, dir_.string());
    EXPECT_EQ(recs[0].args, c.args);
  }
}

TEST_F(ProcessRunnerOnDisk, WhatCannotBeStarted) {
  // A program found only along PATH is not run: names are looked for here.
  const fs::path elsewhere = dir_ / "onpath";
  fs::create_directory(elsewhere);
  fs::copy_file(dir_ / "tool.exe", elsewhere / "pathtool.exe");
  testing::EnvGuard path("PATH", elsewhere.string() + ":" + (::getenv("PATH") ? ::getenv("PATH") : ""));

  std::ofstream(dir_ / "plain.exe") << "not a program";
  std::ofstream(dir_ / "text.exe") << "no interpreter line\n";
  fs::permissions(dir_ / "text.exe", fs::perms::owner_all);
  testing::EnvGuard no_shell("SHELL", (dir_ / "no-shell").string());
  // Each failure names the file the system was asked to start, and why.
  const struct {
    std::string_view path;
    int error;
    std::string line;
  } cases[] = {
      {"", ENOENT, ""},  // nothing named: nothing to report
      {"missing.exe", ENOENT, "rundeck: ./missing.exe: not found"},
      {"tool", ENOENT, "rundeck: ./tool: not found"},  // no extension is added
      {"pathtool.exe", ENOENT, "rundeck: ./pathtool.exe: not found"},
      {"sub", EACCES, "rundeck: ./sub: permission denied"},              // a directory
      {"plain.exe", EACCES, "rundeck: ./plain.exe: permission denied"},  // not executable
      {"./text.exe", ENOEXEC, "rundeck: ./text.exe: exec format error"},
      {"sub/missing", ENOENT, "rundeck: sub/missing: not found"},
      {"c:command.com", ENOENT, "rundeck: " + (dir_ / "no-shell").string() + ": not found"},  // $SHELL
  };
  PosixProcessRunner runner;
  for (const auto& c : cases) {
    RunStatus st = runner.Run(c.path, "");
    EXPECT_EQ(st.kind, RunStatus::Kind::kFailedToStart) << c.path;
    EXPECT_EQ(st.value, c.error) << c.path;
    EXPECT_EQ(StartFailureLine("rundeck", st), c.line) << c.path;
  }
  EXPECT_FALSE(fs::exists(record_));
  RecordingRunner recorder;
  EXPECT_EQ(RunProgram(recorder, "", "x").kind, RunStatus::Kind::kFailedToStart);
  EXPECT_TRUE(recorder.calls.empty());
}

// A status made field by field: GCC 12 takes the name of one built in a
// brace list of the table for maybe uninitialized.
RunStatus Status(RunStatus::Kind kind, int value, std::string file) {
  RunStatus s;
  s.kind = kind;
  s.value = value;
  s.file = std::move(file);
  return s;
}

TEST(StartFailureLine, OneShortLineNamingTheFileAndWhy) {
  using K = RunStatus::Kind;
  const std::string long_ascii = "dir/" + std::string(100, 'a') + "/end.exe";
  std::string long_utf8;
  for (int i = 0; i < 60; ++i) long_utf8 += "\xc3\xa9";  // e acute, two bytes, one column
  struct Case {
    const char* what;
    RunStatus status;
    std::string line;
  };
  const Case cases[] = {
      {"missing", Status(K::kFailedToStart, ENOENT, "./nosuch"), "rundeck: ./nosuch: not found"},
      {"not executable", Status(K::kFailedToStart, EACCES, "./notes.txt"), "rundeck: ./notes.txt: permission denied"},
      {"lower case", Status(K::kFailedToStart, E2BIG, "./tool"), "rundeck: ./tool: argument list too long"},
      {"control characters", Status(K::kFailedToStart, ENOENT, "./a\x1b[2J\nb\r"), "rundeck: ./a?[2J?b?: not found"},
      {"long name cut in its middle", Status(K::kFailedToStart, ENOENT, long_ascii),
       "rundeck: dir/" + std::string(24, 'a') + "..." + std::string(20, 'a') + "/end.exe: not found"},
      {"long UTF-8 name cut between characters", Status(K::kFailedToStart, ENOENT, "./" + long_utf8),
       "rundeck: ./" + long_utf8.substr(0, 2 * 26) + "..." + long_utf8.substr(0, 2 * 28) + ": not found"},
      {"nothing named", Status(K::kFailedToStart, ENOENT, ""), ""},
      {"ran", Status(K::kExited, 127, ""), ""},
      {"ended by a signal", Status(K::kSignalled, SIGTERM, ""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = StartFailureLine("rundeck", c.status);
    EXPECT_EQ(line, c.line);
    const auto columns = std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
    EXPECT_LE(columns, 79);
  }
  // A name that just fits is whole.
  const std::string fits(79 - std::string_view("rundeck: : not found").size(), 'f');
  EXPECT_EQ(StartFailureLine("rundeck", {K::kFailedToStart, ENOENT, fits}), "rundeck: " + fits + ": not found");
}

TEST_F(ProcessRunnerOnDisk, ExitCodeOrSignal) {
  PosixProcessRunner runner;
  RunStatus st = runner.Run("tool.exe", "exit=3");
  EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
  EXPECT_EQ(st.value, 3);
  st = runner.Run("tool.exe", "raise=15");
  EXPECT_EQ(st.kind, RunStatus::Kind::kSignalled);
  EXPECT_EQ(st.value, SIGTERM);
}

// With SIGCHLD ignored the system reaps the child itself and the wait fails;
// the child did start, so there is no failure to report.
TEST_F(ProcessRunnerOnDisk, AChildReapedByTheSystemStarted) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGCHLD, &ignore, &before);
  PosixProcessRunner runner;
  RunStatus st = runner.Run("tool.exe", "one");
  ::sigaction(SIGCHLD, &before, nullptr);
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_EQ(StartFailureLine("rundeck", st), "");
}

int g_interrupts = 0;
void CountInterrupt(int) { ++g_interrupts; }

TEST_F(ProcessRunnerOnDisk, CtrlCBelongsToTheChildWhileItRuns) {
  struct sigaction mine {
  }, before{}, after{};
  mine.sa_handler = CountInterrupt;
  sigemptyset(&mine.sa_mask);
  ::sigaction(SIGINT, &mine, &before);
  g_interrupts = 0;

  PosixProcessRunner runner;
  RunStatus st = runner.Run("tool.exe", "interrupt-parent");
  EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
  ::sigaction(SIGINT, &before, &after);
  EXPECT_EQ(g_interrupts, 0) << "the caller was interrupted";
  EXPECT_EQ(after.sa_handler, &CountInterrupt) << "the caller's own handling did not come back";
  auto recs = Records();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].sigint, "default") << "the child inherited the ignored SIGINT";
}

// The runner in a process of its own, as a program runs it: the ending
// handlers held, standard input a pipe from the test (so the child stays in
// the runner's process group), the helper started with the given tail. The
// process ends with the child's exit code; an alarm ends one that hangs.
class RunnerProcess {
 public:
  RunnerProcess(std::string_view tail, bool ignore_stop = false) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // A process group of its own, led from outside it in the same
      // session: one a stop stops (in an orphaned group, as the first
      // command in a terminal may be, the system drops it).
      ::setpgid(0, 0);
      ::dup2(p[0], STDIN_FILENO);
      ::close(p[0]);
      ::close(p[1]);
      ::alarm(60);
      if (ignore_stop) ::signal(SIGTSTP, SIG_IGN);
      signals::HoldEndingHandlers();
      PosixProcessRunner runner;
      const RunStatus st = runner.Run("tool.exe", tail);
      ::_exit(st.kind == RunStatus::Kind::kExited ? st.value : 100);
    }
    ::close(p[0]);
    input_ = p[1];
  }
  ~RunnerProcess() {
    ::close(input_);
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunnerProcess(const RunnerProcess&) = delete;
  RunnerProcess& operator=(const RunnerProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The status of its next stop or its end.
  int Wait() {
    int status = 0;
    if (::waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) ended_ = true;
    return status;
  }
  // A byte for the child's read.
  void Type() { EXPECT_EQ(::write(input_, "x", 1), 1); }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
};

// The process's state letter, '?' once it is gone.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Stopped ('t' under a tracer), within ten seconds.
bool BecomesStopped(pid_t pid) {
  const auto stopped = [pid] { return StateOf(pid) == 'T' || StateOf(pid) == 't'; };
  for (int i = 0; i < 1000 && !stopped(); ++i) ::usleep(10000);
  return stopped();
}

std::string Arg(std::string_view what, int sig) { return std::string(what) + "=" + std::to_string(sig); }

// A stop of the job, whether the child stops itself or the runner is sent a
// stop, stops both: the runner by SIGTSTP, as its shell sees it. A continue
// of the runner continues the child, which goes on reading its input and
// ends; the runner returns its code. With SIGTSTP ignored the runner does
// not stop, and neither does the job.
TEST_F(ProcessRunnerOnDisk, AStopOfTheJobStopsTheRunnerWithItsChild) {
  const struct {
    std::string what, tail;
    bool ignore_stop;
  } cases[] = {
      {"the child stops itself", "stop-self read note=resumed", false},
      {"the runner is sent a stop", Arg("signal-parent", SIGTSTP) + " read note=resumed", false},
      {"the child stops itself, SIGTSTP ignored", "stop-self read note=resumed", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(record_);
    RunnerProcess runner(c.tail + " exit=7", c.ignore_stop);
    if (!c.ignore_stop) {
      const int status = runner.Wait();
      ASSERT_TRUE(WIFSTOPPED(status)) << "the runner did not stop: status " << status;
      EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
      const auto recs = Records();
      ASSERT_EQ(recs.size(), 1u);
      EXPECT_TRUE(BecomesStopped(recs[0].pid)) << "the child runs on: " << StateOf(recs[0].pid);
      EXPECT_TRUE(recs[0].notes.empty()) << "the child went on while the runner was stopped";
      ASSERT_EQ(::kill(runner.pid(), SIGCONT), 0);
    }
    runner.Type();
    const int status = runner.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
    const auto recs = Records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].notes, std::vector<std::string>{"resumed"});
  }
}

// A signal that ends the runner while a child runs reaches the child (a
// SIGHUP after it, for a child that ignores the first), and the runner waits
// for it to end: none is left once the runner has ended by the signal.
TEST_F(ProcessRunnerOnDisk, AnEndingSignalEndsTheChildBeforeTheRunner) {
  const struct {
    std::string what, tail;
    int sig;
  } cases[] = {
      {"SIGTERM", Arg("signal-parent", SIGTERM) + " read", SIGTERM},
      {"SIGTERM, ignored by the child", Arg("ignore", SIGTERM) + " " + Arg("signal-parent", SIGTERM) + " read",
       SIGTERM},
      {"SIGHUP", Arg("signal-parent", SIGHUP) + " read", SIGHUP},
      {"SIGTERM, the child deaf to SIGTERM and SIGHUP",
       Arg("ignore", SIGTERM) + " " + Arg("ignore", SIGHUP) + " " + Arg("signal-parent", SIGTERM) + " read", SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(record_);
    RunnerProcess runner(c.tail);
    const int status = runner.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    const auto recs = Records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(::kill(recs[0].pid, 0), -1) << "the child is left: " << StateOf(recs[0].pid);
    EXPECT_EQ(errno, ESRCH);
  }
}

// Gone, or a zombie nobody reaps (the child of a parent that has died), within
// five seconds.
bool Goes(pid_t pid) {
  const auto gone = [pid] { return ::kill(pid, 0) != 0 || StateOf(pid) == 'Z' || StateOf(pid) == '?'; };
  for (int i = 0; i < 500 && !gone(); ++i) ::usleep(10000);
  return gone();
}

// A runner killed outright (SIGKILL: no handler runs) leaves no child: the
// child is sent SIGHUP as its parent dies, and one deaf to that is ended by
// the runner's keeper, SIGTERM, SIGHUP, then SIGKILL.
TEST_F(ProcessRunnerOnDisk, ARunnerKilledOutrightLeavesNoChild) {
  const struct {
    std::string what, tail;
  } cases[] = {
      {"a child that reads", "read"},
      {"a child deaf to SIGTERM and SIGHUP", Arg("ignore", SIGTERM) + " " + Arg("ignore", SIGHUP) + " read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(record_);
    RunnerProcess runner(c.tail);
    std::vector<Record> recs;
    for (int i = 0; i < 500 && recs.empty(); ++i) {
      ::usleep(10000);
      recs = Records();
    }
    ASSERT_EQ(recs.size(), 1u) << "the child never started";
    // The child's dispositions are in place once it waits in its read.
    for (int i = 0; i < 500 && StateOf(recs[0].pid) != 'S'; ++i) ::usleep(10000);
    ASSERT_EQ(::kill(runner.pid(), SIGKILL), 0);
    const int status = runner.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_TRUE(Goes(recs[0].pid)) << "the child is left: " << StateOf(recs[0].pid);
  }
}

// Hands the terminal over and back, noting whether the child had run by then.
class LoggingHandOff final : public TerminalHandOff {
 public:
  explicit LoggingHandOff(fs::path record) : record_(std::move(record)) {}
  void Release() override { log.push_back(fs::exists(record_) ? "release after child" : "release"); }
  void Reclaim() override { log.push_back(fs::exists(record_) ? "reclaim" : "reclaim before child"); }
  std::vector<std::string> log;

 private:
  fs::path record_;
};

TEST_F(ProcessRunnerOnDisk, TerminalHandedBackWhileTheChildRuns) {
  testing::EnvGuard shell("SHELL", (dir_ / "tool.exe").string());
  for (std::string_view path : {"tool.exe", "c:command.com"}) {
    SCOPED_TRACE(path);
    fs::remove(record_);
    LoggingHandOff terminal(record_);
    PosixProcessRunner runner(&terminal);
    runner.Run(path, "");
    EXPECT_EQ(terminal.log, (std::vector<std::string>{"release", "reclaim"}));
  }
}

TEST_F(ProcessRunnerOnDisk, InterpreterWithoutATailIsTheUsersShell) {
  const std::string shell = (dir_ / "sub" / "tool.exe").string();
  {
    testing::EnvGuard env("SHELL", shell);
    PosixProcessRunner runner;
    for (std::string_view path : {"c:command.com", "C:\\COMMAND.COM"}) runner.Run(path, "");
  }

  auto recs = Records();
  ASSERT_EQ(recs.size(), 2u);
  for (const Record& r : recs) {
    EXPECT_EQ(r.argv0, shell);
    EXPECT_TRUE(r.args.empty());
    EXPECT_EQ(r.cwd, dir_.string());
  }
}

TEST_F(ProcessRunnerOnDisk, InterpreterListsFilesLikeDir) {
  std::ofstream(dir_ / "Other.EXE") << "12345";
  std::ofstream(dir_ / "readme.txt") << "x";
  PosixProcessRunner runner;
  RunStatus st;
  std::string out = RunCapturing(runner, "c:command.com", "/cdir/w *.exe", &st);
  EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
  EXPECT_EQ(st.value, 0);
  EXPECT_EQ(out.find(" Directory of " + dir_.string() + "\r\n"), 0u) << out;
  EXPECT_NE(out.find("Other.EXE       tool.exe\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("readme"), std::string::npos) << out;
  EXPECT_NE(out.find(" 2 file(s)"), std::string::npos) << out;

  out = RunCapturing(runner, "c:command.com", "/cdir/w *.com", &st);
  EXPECT_NE(out.find("\r\nFile not found\r\n"), std::string::npos) << out;

  // /x: the files with an execute bit too, by their real permissions.
  std::ofstream(dir_ / "run") << "#!/bin/sh\n";
  fs::permissions(dir_ / "run", fs::perms::owner_read | fs::perms::others_exec);
  fs::create_symlink("tool.exe", dir_ / "link");
  fs::create_symlink("readme.txt", dir_ / "textlink");
  out = RunCapturing(runner, "c:command.com", "/cdir/w/x *.exe", &st);
  EXPECT_NE(out.find("\r\nOther.EXE       link            run             tool.exe\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("readme"), std::string::npos) << out;
  EXPECT_EQ(out.find("textlink"), std::string::npos) << out;
  EXPECT_EQ(out.find("sub"), std::string::npos) << "a directory is no program: " << out;
}

TEST_F(ProcessRunnerOnDisk, InterpreterPausesForOneKey) {
  PosixProcessRunner runner;
  RunStatus st;
  std::string out = RunCapturing(runner, "c:\\command.com", "/cpause", &st, "xyz");
  EXPECT_EQ(out, std::string(kPausePrompt) + "\r\n");
  EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
  EXPECT_EQ(stdin_offset_, 1) << "pause must take exactly one key";
}

// At a terminal one key can be several bytes: pause takes the whole key and
// leaves what was typed after it.
TEST_F(ProcessRunnerOnDisk, InterpreterPausesForOneWholeKeyAtATerminal) {
  const struct {
    std::string_view typed, left;
  } cases[] = {
      {"yz", "z"},         // a letter
      {"\x1b[Ax", "x"},    // an arrow
      {"\x1bOPx", "x"},    // F1
      {"\x1b[15~z", "z"},  // F5
      {"\xc3\xa9z", "z"},  // a UTF-8 character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed.substr(1)));
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    ::tcsetattr(slave, TCSANOW, &mode);
    ASSERT_EQ(::write(master, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));

    const fs::path out_file = dir_ / "stdout.txt";
    std::fflush(stdout);
    int saved_out = ::dup(STDOUT_FILENO), saved_in = ::dup(STDIN_FILENO);
    int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(slave, STDIN_FILENO);
    PosixProcessRunner runner;
    RunStatus st = runner.Run("c:command.com", "/cpause");
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_in, STDIN_FILENO);
    EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
    EXPECT_EQ(scratch_.Read("stdout.txt"), std::string(kPausePrompt) + "\r\n");

    std::string left;
    pollfd p{slave, POLLIN, 0};
    while (left.size() < c.left.size() && ::poll(&p, 1, 10000) == 1) {
      char b = 0;
      if (::read(slave, &b, 1) != 1) break;
      left.push_back(b);
    }
    EXPECT_EQ(left, c.left);
    for (int fd : {saved_out, saved_in, out, slave, master}) ::close(fd);
  }
}

TEST_F(ProcessRunnerOnDisk, InterpreterHandsOtherCommandsToTheShell) {
  PosixProcessRunner runner;
  RunStatus st;
  std::string out = RunCapturing(runner, "c:command.com", "/cecho one   two; exit 4", &st);
  EXPECT_EQ(out, "one two\n");
  EXPECT_EQ(st.kind, RunStatus::Kind::kExited);
  EXPECT_EQ(st.value, 4);
}

}  // namespace
}  // namespace kestryn
