#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/console/line_input.h"
#include "platform/posix/process_runner.h"
#include "platform/text/program_exit.h"

namespace kestryn {

class ByteSink;
class FileSystem;

// The note box under the banner (66 columns) and the menu box (49).
extern const std::array<std::string_view, 13> kRundeckNoteRows;
extern const std::array<std::string_view, 15> kRundeckMenuRows;

// The answers to rundeck's prompts: each prompt takes one word. What follows
// the word on a typed line is kept and answers the next prompts at once.
class WordAnswers {
 public:
  explicit WordAnswers(LineInput& input) : input_(input) {}

  // Sets value from the next word: from what is kept, or from a new line. A
  // line with nothing at all on it leaves value as it was; a line of blanks
  // empties it. Words and lines are taken whole, however long.
  void Ask(std::string& value);
  // The same where Tab completes a file name in a line typed at a terminal.
  void Ask(std::string& value, const LineCompletion* names);
  // A Ctrl-C (byte 3) came in a line from a stream.
  bool interrupted() const { return interrupted_; }
  const std::string& pending() const { return pending_; }
  // The last Ask read a line typed at a terminal, whose echo has already
  // taken the cursor to the next line.
  bool read_terminal_line() const { return read_terminal_line_; }

 private:
  void TakeWord(std::string_view text, std::string& value);

  LineInput& input_;
  std::string pending_;
  bool interrupted_ = false;
  bool read_terminal_line_ = false;
};

// The launcher over standard input, standard output and a process runner.
// Gives 0 when the user quits. A Ctrl-C that came through a stream throws
// ProgramExit{kExitAsSigint}: the entry helper ends the process as the
// system ends it on Ctrl-C.
int RunRundeck(LineInput& input, ByteSink& out, ProcessRunner& runner);
// The same where Tab at "Enter the program name -->" completes the names of
// programs in files (the current folder), at a terminal.
int RunRundeck(LineInput& input, ByteSink& out, ProcessRunner& runner, const FileSystem* files);

}  // namespace kestryn
