/*
 * Sets up the terminal and the standard streams for one program, and runs the program's hooks
 * around stops, repaints and child programs. The wake-up of the input and ServiceEvents both read
 * the hooks from the members at the time of the event, so hooks set after construction take
 * effect.
 */
#include "platform/console/console_session.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/posix/locale_charset.h"

namespace kestryn {
bool TerminalTypeUsable(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

bool ScreenCanBeCleared(bool output_is_terminal, const char* term) {
  return output_is_terminal && TerminalTypeUsable(term);
}

bool StandardOutputCanBeCleared() { return ScreenCanBeCleared(OutputIsTerminal(), std::getenv("TERM")); }

ConsoleSession::ConsoleSession(const Setup& setup)
    // The terminal first: it notes the user's mode and installs the signal
    // handlers that put it back; then the program's mode; then the input,
    // whose waits wake for the signals the handlers note.
    : terminal_(STDIN_FILENO, STDOUT_FILENO, setup.interrupt_exit),
      guard_(terminal_, setup.mode),
      input_(STDIN_FILENO),
      output_(STDOUT_FILENO),
      utf8_(LocaleIsUtf8()),
      output_is_terminal_(terminal_.output_is_terminal()),
      can_clear_(ScreenCanBeCleared(output_is_terminal_, std::getenv("TERM"))) {
  if (!setup.restore.empty()) terminal_.SetRestoreSequence(setup.restore);
  // Written out first, the program's text comes before whatever the shell or a child writes.
  before_stop_ = [this] { output_.Flush(); };
  before_release_ = [this] { output_.Flush(); };
  input_.SetWakeUp(terminal_.wake_fd(), [this] { ServiceTerminalEvents(terminal_, before_stop_, after_); });
}

// output_ is destroyed before guard_ and terminal_, so this last text goes out before the guard is
// gone.
ConsoleSession::~ConsoleSession() { output_.Flush(); }

void ConsoleSession::ServiceEvents() { ServiceTerminalEvents(terminal_, before_stop_, after_); }

void ConsoleSession::SetStopAndRepaint(std::function<void()> before_stop, std::function<void(bool)> after) {
  before_stop_ = std::move(before_stop);
  after_ = std::move(after);
}

// Replaces the default flush too: a before_release that must keep the output in order has to flush
// for itself.
void ConsoleSession::SetChildHooks(std::function<void()> before_release, std::function<void()> after_reclaim) {
  before_release_ = std::move(before_release);
  after_reclaim_ = std::move(after_reclaim);
}

void ConsoleSession::HandOff::Release() {
  if (session_.before_release_) session_.before_release_();
  session_.guard_.Release();
}

// The guard comes first here, the reverse of Release, so that the hook runs with the terminal
// already taken back.
void ConsoleSession::HandOff::Reclaim() {
  session_.guard_.Reclaim();
  if (session_.after_reclaim_) session_.after_reclaim_();
}

}  // namespace kestryn
