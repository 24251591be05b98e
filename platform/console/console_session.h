#pragma once

#include <functional>
#include <string_view>

#include "platform/posix/fd_streams.h"
#include "platform/posix/terminal.h"

namespace kestryn {

// Whether TERM names a terminal that can place the cursor: set, not empty,
// not "dumb".
bool TerminalTypeUsable(const char* term);
// Whether a clear of the screen may go out: the output is a terminal whose
// TERM can place the cursor. Anywhere else (a file, a pipe, a dumb
// terminal) it would only leave an escape sequence in the text.
bool ScreenCanBeCleared(bool output_is_terminal, const char* term);
// The same for standard output and the environment's TERM, for a program
// that writes without a session (credits).
bool StandardOutputCanBeCleared();

// The one owner of the real console while a program runs: the terminal
// (and with it every signal disposition, set through the signals module),
// the guard that holds the program's mode, standard input with the
// terminal's wake-up, standard output and the locale, built once and in
// that order. The console set-ups (line programs, programs that leave line
// editing to the terminal, screen programs) differ only in the mode and in
// what a stop, a continue, a resize and a child program do to what they
// show.
class ConsoleSession {
 public:
  struct Setup {
    TerminalControl::Mode mode;  // the program's mode while it runs
    // SIGINT (a kill; Ctrl-C is a key in raw mode) ends the program with
    // this exit code once the terminal is back; negative: by the signal.
    int interrupt_exit;
    // Bytes that give the terminal its look back whenever it goes back to
    // the user (the cursor shown, attributes reset).
    std::string_view restore = {};
  };
  explicit ConsoleSession(const Setup& setup);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  PosixTerminal& terminal() { return terminal_; }
  TerminalGuard& guard() { return guard_; }
  FdByteSource& input() { return input_; }
  FdSink& output() { return output_; }
  // The locale's character set is UTF-8.
  bool utf8() const { return utf8_; }
  // Keys come from a terminal (standard input is one).
  bool at_terminal() const { return guard_.active(); }
  bool output_is_terminal() const { return output_is_terminal_; }
  // A clear of the screen may go to standard output (ScreenCanBeCleared),
  // decided once when the session starts.
  bool can_clear() const { return can_clear_; }

  // What this program does around a stop (before the terminal is given
  // back: what it has written goes out, the cursor to the last row) and
  // after a continue or a resize (what the terminal shows is no longer
  // known: repaint; continued says it was a stop and a continue). By
  // default the output is flushed before a stop.
  void SetStopAndRepaint(std::function<void()> before_stop, std::function<void(bool continued)> after);
  // Acts on a stop, a continue or a resize noted meanwhile, for a program
  // busy between keys (a long conversion); a wait for a key does it anyway.
  void ServiceEvents();
  // What it does around a child program: before the terminal is handed
  // over (by default the output is flushed) and after it is taken back.
  void SetChildHooks(std::function<void()> before_release, std::function<void()> after_reclaim);
  // The terminal to hand to child programs.
  TerminalHandOff& hand_off() { return hand_off_; }

 private:
  class HandOff final : public TerminalHandOff {
   public:
    explicit HandOff(ConsoleSession& session) : session_(session) {}
    void Release() override;
    void Reclaim() override;
    TerminalControl* control() override { return &session_.terminal_; }

   private:
    ConsoleSession& session_;
  };

  PosixTerminal terminal_;
  TerminalGuard guard_;
  FdByteSource input_;
  FdSink output_;
  bool utf8_;
  bool output_is_terminal_;
  bool can_clear_;
  HandOff hand_off_{*this};
  std::function<void()> before_stop_;
  std::function<void(bool)> after_;
  std::function<void()> before_release_;
  std::function<void()> after_reclaim_;
};

}  // namespace kestryn
