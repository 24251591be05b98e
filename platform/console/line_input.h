#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/terminal.h"
#include "platform/text/key_reader.h"
#include "platform/text/line_ends.h"
#include "platform/text/name_completion.h"

namespace kestryn {

class ByteSink;
class ByteSource;
class FileSystem;

// Standard input for the programs that read whole lines.
//
// In a terminal (the source reading the terminal that terminal controls) a
// line is edited with the user's editing keys (TerminalControl::EditingKeys)
// and echoed by the program itself, so that after a stop the prompt and what
// was typed so far can be written again: the erase key (and Backspace) takes
// one character back, the kill key the whole entry, the word-erase key the
// last word; Enter ends the line, and so does the end key (Ctrl-D), the
// terminal's end of the text typed. A key that sends an escape sequence (an
// arrow) and the other control characters are dropped, a tab is a blank.
// Ctrl-C stays a signal and Ctrl-Z a stop. A key is read on its own, with
// or without the terminal's echo. The mode the terminal had is put back
// after every read. From a pipe or a test the bytes come as they stand and
// nothing is echoed.
struct LineInputOptions {
  bool utf8 = true;  // the terminal's characters are UTF-8 (the locale's character set)
  // Where a line typed at the terminal is echoed: the program's own output,
  // so that the echo keeps its place among what it writes. None: no echo.
  ByteSink* echo = nullptr;
};

// Tab in a line typed at the terminal: the file name being typed (the
// line's last word) completed as far as it is unique, a folder with its '/';
// at a second Tab the choices below the line, then the prompt and the line
// again. Elsewhere a tab is a blank, as before.
struct LineCompletion {
  const FileSystem* files = nullptr;
  std::string_view prompt;  // written again under the choices
  NameKind kind = NameKind::kFiles;
  // The name may stand in double quotes, and has blanks in it then; without
  // them a blank ends it, so a completion stops before one.
  bool quotes = false;
};

class LineInput {
 public:
  // Which bytes end a line.
  enum class Ends {
    kLineFeed,          // an LF; a CR is part of the text
    kReturnOrLineFeed,  // a CR or an LF; the LF of a CR LF pair belongs to it
  };
  struct Line {
    std::string text;
    bool ended_by_input = false;    // no line end came: the input ran out
    bool ended_by_end_key = false;  // at a terminal: the end key ended it instead of Enter
  };

  // Bytes from a terminal (the mode set through terminal), or from a stream
  // when there is none (terminal.present() is false).
  LineInput(ByteSource& source, TerminalControl& terminal, LineInputOptions options = {});
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // Called before a read that may block: flush what the user should see.
  void SetBeforeWait(std::function<void()> fn) {
    before_wait_ = std::move(fn);
    reader_.SetBeforeWait(before_wait_);
  }
  bool terminal() const { return terminal_ != nullptr; }

  // One line, of any length, without its line end. Once the input has ended
  // every call gives an empty line with ended_by_input set.
  Line ReadLine(Ends ends);
  // The same, with Tab completing a file name at a terminal.
  Line ReadLine(Ends ends, const LineCompletion& names);
  // One key, or ByteSource::kEnd once the input has ended. From a stream a
  // key is a byte. In a terminal a key is taken whole, so that nothing of it
  // is left for the next read or program: one that sends an escape sequence
  // reads as Esc (27), a UTF-8 character (in a UTF-8 locale) as its code
  // page 437 code (see KeyEvent).
  int ReadKey(bool echo);
  // In a terminal: waits a moment, then drops what was typed ahead.
  void DiscardTypeAhead();

 private:
  // The next byte as it stands (a stream), or ByteSource::kEnd.
  int Next();
  // The next key at a terminal, taken whole: the byte it is, Esc (27) for
  // an escape sequence, or for a UTF-8 character its first byte with the
  // whole character in character; ByteSource::kEnd once the input ended.
  int NextKey(std::string& character);
  Line EditLine(const LineCompletion* names);
  void Complete(std::string& text, const LineCompletion& names, bool again);
  void Echo(std::string_view bytes);
  void Erase(std::string& text, std::size_t chars);

  TerminalControl* terminal_;  // none: a stream
  bool utf8_;
  ByteSink* echo_;
  KeyReader reader_;     // a byte read after a key that was not part of it is the next one
  CrLfPairing pairing_;  // an LF after a line's CR belongs to it
  std::function<void()> before_wait_;
};

// Ends the process as an uncaught Ctrl-C does (the system's default action
// for SIGINT). Restore the terminal first.
[[noreturn]] void EndAsInterrupted();

}  // namespace kestryn
