#include "platform/console/in_out.h"

#include "platform/posix/files.h"
#include "platform/text/char_writer.h"
#include "platform/text/marks.h"
#include "platform/text/utf8.h"

namespace kestryn {

InOut::InOut(Keyboard& keys, CharWriter& screen, const FileSystem& files)
    : keys_(keys),
      files_(files),
      screen_(screen),
      entry_(keys, screen_, files),
      dialogue_(entry_, screen_, open_, files) {}

InOut::~InOut() = default;

void InOut::Put(unsigned char c) {
  entry_.ForgetKey();
  if (OutputFile* out = open_.output()) {
    if (c == kLineEnd)
      out->Write(kCrLf);
    else
      out->Put(static_cast<char>(c));
  } else {
    screen_.Put(c);
  }
}

void InOut::WriteString(std::string_view s) {
  if (auto nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  if (OutputFile* out = open_.output(); out && s.find(static_cast<char>(kLineEnd)) == std::string_view::npos) {
    out->Write(s);
    return;
  }
  for (char c : s) Put(static_cast<unsigned char>(c));
}

// The echo of the key just read: a character typed at a UTF-8 terminal is
// echoed as it was typed (on the screen programs' cells as its glyph), not as
// its code. Written later, or to a file, a key is its code.
void InOut::WriteChar(unsigned char c) {
  const ConsoleKey key = entry_.last_key();
  if (key.text != 0 && key.code == c && !open_.output_open()) {
    std::string typed;
    utf8::Append(key.text, typed);
    screen_.PutString(typed);
    entry_.ForgetKey();
    return;
  }
  Put(c);
}

void InOut::WriteLn() { Put(kLineEnd); }

void InOut::WriteText(std::string_view bytes) {
  entry_.ForgetKey();
  if (OutputFile* out = open_.output()) {
    out->Write(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      screen_.Put(kLineEnd);
      ++i;
    } else {
      screen_.Put(static_cast<unsigned char>(bytes[i]));
    }
  }
}

void InOut::WriteNumber(unsigned n, unsigned width) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i < width; ++i) Put(' ');
  WriteString(digits);
}

void InOut::ClearScreen() { screen_.ClearScreen(); }

void InOut::UseInputFile(std::unique_ptr<InputFile> file, std::string name) {
  open_.UseInput(std::move(file), std::move(name));
}

void InOut::UseOutputFile(std::unique_ptr<OutputFile> file) { open_.UseOutput(std::move(file)); }

}  // namespace kestryn
