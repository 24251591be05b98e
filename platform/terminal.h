#pragma once

#include <optional>
#include <string_view>

namespace kestryn {

// Lets a child program have the terminal for a while.
class TerminalHandOff {
 public:
  virtual ~TerminalHandOff() = default;
  // The terminal goes back to the mode it had before the program started.
  virtual void Release() = 0;
  // The program's own mode again.
  virtual void Reclaim() = 0;
};

// Owns the terminal's mode for the life of a program. On every way out
// (return, exit, a fatal signal, a crash) the terminal is put back exactly as
// it was. Without a terminal on standard input it does nothing.
class TerminalGuard final : public TerminalHandOff {
 public:
  enum class Mode {
    kRaw,         // keys one at a time, no echo, Ctrl-C as a byte
    kCbreakEcho,  // keys one at a time with the terminal's echo, signals on
  };

  // sigint_exit_code: SIGINT restores the terminal and ends the program with
  // this code; a negative value leaves SIGINT to the system's default action
  // (the terminal is still restored first).
  explicit TerminalGuard(Mode mode = Mode::kRaw, int sigint_exit_code = 6);
  ~TerminalGuard() override;
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Bytes written to standard output whenever the terminal is handed back
  // (for instance: show the cursor, reset attributes). At most 63 bytes.
  static void SetRestoreSequence(std::string_view bytes);

  void Release() override;
  void Reclaim() override;
  // Switches between the program's own modes while it holds the terminal.
  void SetMode(Mode mode);
  bool active() const { return active_; }

  static bool StdinIsTerminal();
  // Rows and columns of the terminal on standard output, if it is one.
  struct Size {
    int rows;
    int cols;
  };
  static std::optional<Size> WindowSize();

 private:
  bool active_ = false;
  Mode mode_;
};

}  // namespace kestryn
