#pragma once

#include <string>
#include <string_view>

namespace kestryn {

class CharWriter;

// What InOut writes to the screen goes out here: through one replaceable
// character writer (the window layer swaps it while a text window is open),
// a screen program's UTF-8 characters as their code page 437 cells.
class ScreenOutput {
 public:
  explicit ScreenOutput(CharWriter& writer) : writer_(&writer) {}

  void Put(unsigned char c);
  void PutString(std::string_view s);
  // Text from outside the program (a name from a folder): every control
  // character as its glyph (ShowControls), so that it cannot drive the
  // terminal.
  void PutName(std::string_view s, bool utf8);
  void ClearScreen();

  // Gives back the writer that was in place.
  CharWriter* SetWriter(CharWriter* w);
  CharWriter& writer() { return *writer_; }
  // The screen programs show code page 437 cells: a UTF-8 character on its
  // way to the screen becomes its one glyph, '?' when it has none.
  void SetCp437(bool on) { cp437_ = on; }

  // What the current line shows so far (since the last line end or clear),
  // when it is short enough to be kept; a prompt is written again from it.
  const std::string& line() const { return line_; }

 private:
  void PutUtf8(unsigned char c);
  void NoteLine(unsigned char c);

  CharWriter* writer_;
  bool cp437_ = false;
  std::string utf8_char_;  // the bytes of a UTF-8 character on its way to the screen
  std::string line_;
  bool line_known_ = true;
};

}  // namespace kestryn
