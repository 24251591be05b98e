// A child program for the process tests. It appends to the file named by
// KESTRYN_RECORD_FILE (else "record.txt") one block: its argv[0], current
// directory, arguments and SIGINT disposition. Some arguments make it act:
// "exit=N" ends it with code N, "raise=N" with signal N, and
// "interrupt-parent" sends SIGINT to the process that started it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* name = std::getenv("KESTRYN_RECORD_FILE");
  std::FILE* f = std::fopen(name && *name ? name : "record.txt", "a");
  if (!f) return 120;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  std::fprintf(f, "argv0=%s\ncwd=%s\n", argv[0], cwd);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
  struct sigaction sa {};
  ::sigaction(SIGINT, nullptr, &sa);
  std::fprintf(f, "sigint=%s\nend\n", sa.sa_handler == SIG_IGN ? "ignored" : "default");
  std::fclose(f);

  int code = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "exit=", 5) == 0) code = std::atoi(argv[i] + 5);
    if (std::strncmp(argv[i], "raise=", 6) == 0) {
      ::signal(std::atoi(argv[i] + 6), SIG_DFL);
      ::raise(std::atoi(argv[i] + 6));
    }
    if (std::strcmp(argv[i], "interrupt-parent") == 0) ::kill(::getppid(), SIGINT);
  }
  return code;
}
