#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/console_key.h"

namespace kestryn {

class CharWriter;
class DosTextReader;
class FileSystem;
class InputFile;
class Keyboard;
class OutputFile;

// The programs' console and text files: every text written and every key and
// entry read goes through here. Reading can be sent to one input file and
// writing to one output file (the converters').
class InOut {
 public:
  InOut(Keyboard& keys, CharWriter& screen, const FileSystem& files);
  ~InOut();

  // --- Writing: to the output file while one is open, else to the screen.
  void WriteString(std::string_view s);  // up to its first NUL
  void WriteChar(unsigned char c);
  void WriteLn();
  // An unsigned number right-aligned in width columns, blank-padded.
  void WriteNumber(unsigned n, unsigned width);
  void ClearScreen();

  // The screen's character writer; the window layer swaps it while a text
  // window is open. Gives back the writer that was in place.
  CharWriter* SetScreenWriter(CharWriter* w);
  CharWriter& screen_writer() { return *screen_; }
  // The screen programs show code page 437 cells: a UTF-8 character on its
  // way to the screen (a name typed in a terminal, echoed or written back)
  // becomes its one code page 437 glyph, '?' when it has none. Entries and
  // files keep the bytes as they are.
  void SetScreenCp437(bool on) { screen_cp437_ = on; }

  // --- Reading keys.
  // One key without echo; Enter is 30, the end of input 26. A key without a
  // character arrives as 0 and then its scan code, as DOS gives it; the scan
  // code goes to the next read, and any read but ReadKey drops it. A
  // character typed at a UTF-8 terminal is one key, its code page 437 code;
  // writing that code back with WriteChar at once echoes the character typed.
  int ReadKey();
  // A typed entry of at most n characters, with echo; gives the key that
  // ended it (30 Enter, 27 Esc, which also erases the entry). A character
  // typed at a UTF-8 terminal is stored and echoed as its bytes.
  int ReadLine(std::string& text, std::size_t n);
  // ReadLine for one word: leading blanks and control keys are skipped, and
  // a blank or control key (not Backspace or Delete) ends it. Esc empties it.
  int ReadWord(std::string& text, std::size_t n);

  // --- Text files.
  // "in> " and a name of up to 66 characters; a name ending in a period gets
  // ext. Asks again until the file opens; false after Esc.
  bool AskInputFile(std::string_view ext);
  // "out> " likewise; the file is created or emptied. The open input file is
  // refused, as is any name that cannot be created.
  bool AskOutputFile(std::string_view ext);
  // The next character of the input file: a line end (CR LF, a lone CR or a
  // lone LF) is 30, the end gives 26 and sets end_of_input(). With no input
  // file, the keys as ReadKey gives them, but a character typed beyond ASCII
  // comes as the bytes typed, so typed text keeps its UTF-8.
  int ReadChar();
  // Bulk reading for converters (DosTextReader's Peek, Skip and
  // SkipLineEnd on the input file): the bytes already buffered, raw, and
  // skipping past them and past a line end. Empty without an input file.
  std::string_view PeekInput();
  void SkipInput(std::size_t n);
  void SkipInputLineEnd();
  bool end_of_input() const { return in_eof_; }
  bool input_open() const { return in_ != nullptr; }
  // The input file's name, as typed or given.
  const std::string& input_name() const { return in_name_; }
  bool output_open() const { return out_ != nullptr; }
  // A write to the open output file has failed: nothing more reaches it.
  bool output_failed() const;
  // Generated text as it is, NULs too: to the output file, or to the screen
  // with each CR LF as a line end.
  void WriteText(std::string_view bytes);
  void CloseInputFile();
  // The output file takes its name now, if every write went well.
  void CloseOutputFile();
  // The output file is dropped: a file of that name keeps what it held.
  // (Also what the end of the program does to one still open: an output is
  // only ever put in place whole.)
  void DiscardOutputFile();
  // Files opened elsewhere (a command line's), used as if asked for.
  void UseInputFile(std::unique_ptr<InputFile> file, std::string name);
  void UseOutputFile(std::unique_ptr<OutputFile> file);

  // Why the last output file could not be written in full, or the last
  // input file not read to its end, if it could not.
  struct FileFailure {
    std::string name;
    int error;
  };
  using OutputFailure = FileFailure;
  const std::optional<OutputFailure>& output_failure() const { return out_failure_; }
  const std::optional<FileFailure>& input_failure() const { return in_failure_; }

  Keyboard& keyboard() { return keys_; }
  const FileSystem& files() const { return files_; }

 private:
  void Put(unsigned char c);
  void Echo(unsigned char c);
  void ScreenPutUtf8(unsigned char c);
  int ReadTypedChar();
  int ReadKeyAtEnd(AtInputEnd at_end);
  void EchoString(std::string_view s);
  void RubOut(std::string& text, std::size_t chars);
  bool ApplyEntryKey(std::string& text, std::size_t n, const ConsoleKey& k);
  std::size_t CharCount(const std::string& text) const;
  void EraseLast(std::string& text);
  std::optional<std::string> AskFileName(std::string_view prompt, std::string_view ext);
  int EndOfFile();

  Keyboard& keys_;
  CharWriter* screen_;
  const FileSystem& files_;
  std::unique_ptr<InputFile> in_;
  std::unique_ptr<DosTextReader> reader_;  // over in_
  std::unique_ptr<OutputFile> out_;
  std::optional<OutputFailure> out_failure_;
  std::string in_name_;
  std::optional<FileFailure> in_failure_;
  bool in_eof_ = false;
  std::string typed_;  // the rest of a typed character's bytes for ReadChar
  std::size_t typed_pos_ = 0;
  bool screen_cp437_ = false;
  ConsoleKey last_key_;             // the key ReadKey gave last, until the next write
  bool typed_with_period_ = false;  // the last name asked for took the default extension
  std::string utf8_char_;           // the bytes of a UTF-8 character on its way to the screen
};

}  // namespace kestryn
