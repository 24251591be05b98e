#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct termios;

namespace kestryn {

// Rows and columns of a terminal window.
struct TerminalSize {
  int rows;
  int cols;
};

// The one way the programs change the terminal's mode. The real one works on
// the process's terminal; tests hand in a RecordingTerminal, so code fed from
// scripted bytes never touches the terminal the tests run in.
class TerminalControl {
 public:
  enum class Mode {
    kUser,  // the mode the user had before the program started
    // In every mode but kUser the user's suspend key (Ctrl-Z) stops the
    // program, as it stops any program at the terminal.
    kRaw,       // keys one at a time, no echo, no output processing; Ctrl-C a key
    kKeys,      // keys one at a time, no echo; Ctrl-C a signal
    kKeysEcho,  // the same with the terminal's echo
  };

  virtual ~TerminalControl() = default;
  // Whether there is a terminal at all (standard input is one).
  virtual bool present() const = 0;
  virtual void SetMode(Mode mode) = 0;
  virtual Mode mode() const = 0;
  // Drops what was typed and not read yet.
  virtual void DiscardInput() = 0;
  // Waits a moment, so that keys already on their way arrive, then drops
  // what was typed: for a report that must be read before a key answers it.
  virtual void DiscardTypeAhead() { DiscardInput(); }
  // The window's size, if output goes to a terminal.
  virtual std::optional<TerminalSize> Size() const = 0;

  // The user's line-editing keys (a byte; -1 when the user has none).
  struct EditingKeys {
    int erase = 127;      // one character back
    int kill = 21;        // Ctrl-U: the whole line
    int word_erase = 23;  // Ctrl-W: the last word
    int end = 4;          // Ctrl-D: the end of the text typed
  };
  virtual EditingKeys editing_keys() const { return {}; }

  // A child program's own mode: kept when its job stops (the terminal then
  // goes back to the user's mode) and set again when the job goes on in the
  // foreground. Both are safe in a signal handler.
  virtual void KeepChildMode() {}
  virtual void SetChildMode() {}
};

// The terminal's settings for a mode, made from the user's own: kUser is the
// user's unchanged; the others turn off canonical input, echo (but kKeysEcho)
// and flow control, keep ISIG for the suspend key, and kRaw also turns off
// CR translation, output processing and the interrupt and quit keys.
termios ModeFor(const termios& user, TerminalControl::Mode mode);

// The window size of the terminal a descriptor writes to, if it is one.
std::optional<TerminalSize> WindowSizeOf(int fd);
// Whether standard output is a terminal.
bool OutputIsTerminal();

// What the signal handlers noted since the last look.
struct TerminalEvents {
  bool stop = false;       // SIGTSTP: give the terminal back and stop
  bool continued = false;  // SIGCONT: the terminal may have been changed meanwhile
  bool resized = false;    // SIGWINCH
  bool any() const { return stop || continued || resized; }
};

// The process's terminal: standard input's mode, the window size of standard
// output. There is one per process. While it lives, every signal whose
// default action ends the process first puts the terminal back as the user
// had it (mode, and the restore sequence written out), then ends the process
// by the same signal; a signal found ignored stays ignored. SIGTSTP, SIGCONT
// and SIGWINCH are only noted (see wake_fd and TakeEvents): the program acts
// on them where it waits for a key.
class PosixTerminal final : public TerminalControl {
 public:
  // sigint_exit_code: SIGINT puts the terminal back and ends the program with
  // this code; a negative value ends it by SIGINT's default action instead.
  PosixTerminal(int in_fd, int out_fd, int sigint_exit_code);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  bool present() const override { return present_; }
  EditingKeys editing_keys() const override;
  void SetMode(Mode mode) override;
  Mode mode() const override { return mode_; }
  void DiscardInput() override;
  void DiscardTypeAhead() override;
  std::optional<TerminalSize> Size() const override;
  // Whether standard output is a terminal.
  bool output_is_terminal() const;

  // Bytes written to the output whenever the terminal goes back to the user
  // (show the cursor, reset attributes). At most 63 bytes.
  void SetRestoreSequence(std::string_view bytes);
  // Bytes written before those when a signal ends the program: what puts the
  // cursor on the line below everything drawn (a line end when the last line
  // shown is not finished). At most 31 bytes; set as often as it changes.
  void SetEndingPlacement(std::string_view bytes);
  void KeepChildMode() override;
  void SetChildMode() override;

  // Readable whenever a signal has been noted.
  int wake_fd() const;
  TerminalEvents TakeEvents();
  // Gives the terminal back (the restore sequence, the user's mode), stops
  // the process as SIGTSTP does and, once continued, sets the program's mode
  // again.
  void StopHere();

 private:
  bool present_ = false;
  Mode mode_ = Mode::kUser;
};

// Lets a child program have the terminal for a while.
class TerminalHandOff {
 public:
  virtual ~TerminalHandOff() = default;
  // The terminal goes back to the mode it had before the program started.
  virtual void Release() = 0;
  // The program's own mode again.
  virtual void Reclaim() = 0;
  // The terminal itself, for a command of ours that reads a key while the
  // terminal is handed over (pause); none in tests.
  virtual TerminalControl* control() { return nullptr; }
};

// Holds the program's mode on a terminal for as long as it lives, and hands
// the terminal over and back around child programs.
class TerminalGuard final : public TerminalHandOff {
 public:
  using Mode = TerminalControl::Mode;
  TerminalGuard(TerminalControl& terminal, Mode mode);
  ~TerminalGuard() override;
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  void Release() override;
  void Reclaim() override;
  TerminalControl* control() override { return &terminal_; }
  bool active() const { return terminal_.present(); }

 private:
  TerminalControl& terminal_;
  Mode mode_;
};

// Acts on what the signal handlers noted: on a stop, before_stop() runs, the
// terminal is given back and the process stops; after a stop or a continue
// the program's mode is set again. after(continued) runs last whenever
// anything was noted: what the terminal shows is not known any more
// (somebody else wrote to it, or its size changed); continued says the
// process was stopped and is going on.
void ServiceTerminalEvents(PosixTerminal& terminal, const std::function<void()>& before_stop,
                           const std::function<void(bool continued)>& after);

}  // namespace kestryn
