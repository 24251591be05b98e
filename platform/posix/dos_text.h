#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text/line_ends.h"

namespace kestryn {

class InputFile;  // passed by reference only

// Where the first CR, LF or 26 stands in text (text's size when none does):
// 16 bytes compared at once.
std::size_t DosRunEnd(std::string_view text);

// A text file read by the DOS text rules: a line ends at CR LF, at a lone CR
// and at a lone LF; byte 26 (Ctrl-Z) or the physical end ends the text, and
// the text before it is a last line. Read a character at a time (the
// converters, through InOut), in bulk straight from the file's buffer (the
// converters' fast path), or a line at a time (tobasic).
class DosTextReader {
 public:
  explicit DosTextReader(InputFile& file) : file_(file) {}

  // The next byte, the line-end mark 30 for a line end, or InputFile::kEnd
  // at the physical end. Every other byte, 26 and 30 among them, as it is.
  int ReadChar();

  // What is buffered from here, raw (line ends and 26 are the caller's to
  // find); refilled when empty, empty only at the physical end. Never the LF
  // of a CR LF whose CR was taken already.
  std::string_view Peek();
  void Skip(std::size_t n);
  // Takes the line end at the start of what Peek gives, whole: a CR with
  // the LF after it, even when the LF is in the next block.
  void SkipLineEnd();

  // Line by line: nothing more to read (the physical end or a 26 comes
  // next).
  bool AtEnd();
  // The next line, without its line end, handed over in pieces as it is
  // read, so that a line of any length takes no more memory than a buffer.
  // A piece that returns false stops the reading where it stands.
  void ReadLine(const std::function<bool(std::string_view)>& piece);
  // The next line whole.
  void ReadLine(std::string& line);

 private:
  int Get();

  InputFile& file_;
  CrLfPairing pairing_;
  bool ended_ = false;  // a 26 or the physical end stood next, for the line readers
};

}  // namespace kestryn
