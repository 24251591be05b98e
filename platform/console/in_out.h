#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/entry_editor.h"
#include "platform/console/file_dialogue.h"
#include "platform/console/open_files.h"
#include "platform/console/screen_output.h"

namespace kestryn {

class CharWriter;
class FileSystem;
class InputFile;
class Keyboard;
class OutputFile;

// The programs' console and text files: every text written and every key and
// entry read goes through here. Reading can be sent to one input file and
// writing to one output file (the converters').
//
// It is made of four parts, each of its own: the screen writing
// (ScreenOutput), the keys and typed entries (EntryEditor), the file
// dialogue (FileDialogue) and the open files (OpenFiles).
class InOut {
 public:
  InOut(Keyboard& keys, CharWriter& screen, const FileSystem& files);
  ~InOut();
  InOut(const InOut&) = delete;
  InOut& operator=(const InOut&) = delete;

  // --- Writing: to the output file while one is open, else to the screen.
  void WriteString(std::string_view s);  // up to its first NUL
  void WriteChar(unsigned char c);
  void WriteLn();
  // An unsigned number right-aligned in width columns, blank-padded.
  void WriteNumber(unsigned n, unsigned width);
  void ClearScreen();

  // The screen's character writer; the window layer swaps it while a text
  // window is open. Gives back the writer that was in place.
  CharWriter* SetScreenWriter(CharWriter* w) { return screen_.SetWriter(w); }
  CharWriter& screen_writer() { return screen_.writer(); }
  // The screen programs show code page 437 cells: a UTF-8 character on its
  // way to the screen (a name typed in a terminal, echoed or written back)
  // becomes its one code page 437 glyph, '?' when it has none. Entries and
  // files keep the bytes as they are.
  void SetScreenCp437(bool on) { screen_.SetCp437(on); }

  // --- Reading keys.
  // One key without echo; Enter is 30, the end of input 26. A key without a
  // character arrives as 0 and then its scan code, as DOS gives it; the scan
  // code goes to the next read, and any read but ReadKey drops it. A
  // character typed at a UTF-8 terminal is one key, its code page 437 code;
  // writing that code back with WriteChar at once echoes the character typed.
  int ReadKey() { return entry_.ReadKey(); }
  // A typed entry of at most n characters, with echo; gives the key that
  // ended it (30 Enter, 27 Esc, which also erases the entry). A character
  // typed at a UTF-8 terminal is stored and echoed as its bytes.
  int ReadLine(std::string& text, std::size_t n) { return entry_.ReadLine(text, n); }
  // ReadLine for one word: leading blanks and control keys are skipped, and
  // a blank or control key (not Backspace or Delete) ends it. Esc empties it.
  int ReadWord(std::string& text, std::size_t n) { return entry_.ReadWord(text, n); }
  // The same for a file name: at a terminal Tab completes it (see
  // NameEntry) instead of ending it; from a stream a tab is what it was.
  int ReadLine(std::string& text, std::size_t n, const NameEntry& names) { return entry_.ReadLine(text, n, &names); }
  int ReadWord(std::string& text, std::size_t n, const NameEntry& names) { return entry_.ReadWord(text, n, &names); }

  // --- Text files.
  // "in> " and a name of up to the longest path; a name ending in a period
  // gets ext. Asks again until the file opens; false after Esc.
  bool AskInputFile(std::string_view ext) { return dialogue_.AskInputFile(ext); }
  // "out> " likewise; the file is created or emptied. The open input file is
  // refused, as is any name that cannot be created.
  bool AskOutputFile(std::string_view ext) { return dialogue_.AskOutputFile(ext); }
  // The next character of the input file: a line end (CR LF, a lone CR or a
  // lone LF) is 30, the end gives 26 and sets end_of_input(). With no input
  // file, the keys as ReadKey gives them, but a character typed beyond ASCII
  // comes as the bytes typed, so typed text keeps its UTF-8.
  int ReadChar() { return open_.input_open() ? open_.ReadChar() : entry_.ReadTypedChar(); }
  // Bulk reading for converters (DosTextReader's Peek, Skip and
  // SkipLineEnd on the input file): the bytes already buffered, raw, and
  // skipping past them and past a line end. Empty without an input file.
  std::string_view PeekInput() { return open_.PeekInput(); }
  void SkipInput(std::size_t n) { open_.SkipInput(n); }
  void SkipInputLineEnd() { open_.SkipInputLineEnd(); }
  bool end_of_input() const { return open_.end_of_input(); }
  bool input_open() const { return open_.input_open(); }
  // The input file's name, as typed or given.
  const std::string& input_name() const { return open_.input_name(); }
  bool output_open() const { return open_.output_open(); }
  // A write to the open output file has failed: nothing more reaches it.
  bool output_failed() const { return open_.output_failed(); }
  // Generated text as it is, NULs too: to the output file, or to the screen
  // with each CR LF as a line end.
  void WriteText(std::string_view bytes);
  void CloseInputFile() { open_.CloseInput(); }
  // The output file takes its name now, if every write went well.
  void CloseOutputFile() { open_.CloseOutput(); }
  // The output file is dropped: a file of that name keeps what it held.
  // (Also what the end of the program does to one still open: an output is
  // only ever put in place whole.)
  void DiscardOutputFile() { open_.DiscardOutput(); }
  // Files opened elsewhere (a command line's), used as if asked for.
  void UseInputFile(std::unique_ptr<InputFile> file, std::string name);
  void UseOutputFile(std::unique_ptr<OutputFile> file);

  // Why the last output file could not be written in full, or the last
  // input file not read to its end, if it could not.
  using FileFailure = kestryn::FileFailure;
  using OutputFailure = FileFailure;
  const std::optional<OutputFailure>& output_failure() const { return open_.output_failure(); }
  const std::optional<FileFailure>& input_failure() const { return open_.input_failure(); }

  Keyboard& keyboard() { return keys_; }
  const FileSystem& files() const { return files_; }

 private:
  void Put(unsigned char c);

  Keyboard& keys_;
  const FileSystem& files_;
  ScreenOutput screen_;
  OpenFiles open_;
  EntryEditor entry_;
  FileDialogue dialogue_;
};

}  // namespace kestryn
