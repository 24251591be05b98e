// A child program for the process tests. It appends to the file named by
// KESTRYN_RECORD_FILE (else "record.txt") one block: its argv[0], current
// directory, arguments, SIGINT disposition and process id. Some arguments
// make it act, in their order: "exit=N" ends it with code N (once the rest
// is done), "raise=N" with signal N, "interrupt-parent" sends SIGINT to the
// process that started it, "signal-parent=N" signal N; "ignore=N" ignores
// signal N, "stop-self" stops it by SIGSTOP, "read" waits for one byte of
// standard input, "note=TEXT" appends "note=TEXT" to the file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* RecordFile() {
  const char* name = std::getenv("KESTRYN_RECORD_FILE");
  return name && *name ? name : "record.txt";
}

int Number(const char* arg, const char* prefix) { return std::atoi(arg + std::strlen(prefix)); }

bool Is(const char* arg, const char* prefix) { return std::strncmp(arg, prefix, std::strlen(prefix)) == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::FILE* f = std::fopen(RecordFile(), "a");
  if (!f) return 120;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  std::fprintf(f, "argv0=%s\ncwd=%s\n", argv[0], cwd);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
  struct sigaction sa {};
  ::sigaction(SIGINT, nullptr, &sa);
  std::fprintf(f, "sigint=%s\npid=%d\nend\n", sa.sa_handler == SIG_IGN ? "ignored" : "default",
               static_cast<int>(::getpid()));
  std::fclose(f);

  int code = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (Is(arg, "exit=")) code = Number(arg, "exit=");
    if (Is(arg, "raise=")) {
      ::signal(Number(arg, "raise="), SIG_DFL);
      ::raise(Number(arg, "raise="));
    }
    if (std::strcmp(arg, "interrupt-parent") == 0) ::kill(::getppid(), SIGINT);
    if (Is(arg, "signal-parent=")) ::kill(::getppid(), Number(arg, "signal-parent="));
    if (Is(arg, "ignore=")) ::signal(Number(arg, "ignore="), SIG_IGN);
    if (std::strcmp(arg, "stop-self") == 0) ::raise(SIGSTOP);
    if (std::strcmp(arg, "read") == 0) {
      char c = 0;
      [[maybe_unused]] ssize_t n = ::read(STDIN_FILENO, &c, 1);
    }
    if (Is(arg, "note=")) {
      if (std::FILE* g = std::fopen(RecordFile(), "a")) {
        std::fprintf(g, "%s\n", arg);
        std::fclose(g);
      }
    }
  }
  return code;
}
