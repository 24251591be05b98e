#pragma once

#include <string>
#include <string_view>

namespace kestryn {

// Where console bytes go: standard output, or a string in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  // A control sequence of the program's own (a clear): a sink that shows
  // text safely passes it on as it is.
  virtual void WriteControl(std::string_view bytes) { Write(bytes); }
  virtual void Flush() {}
};

class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Buffered writes to a file descriptor; a flush writes everything at once.
// The first failed write is kept (and, for standard output, noted for the
// program's exit status); what comes after it is dropped.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  ~FdSink() override { Flush(); }
  void Write(std::string_view bytes) override;
  void Flush() override;
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  std::string buf_;
};

// The first write error on standard output in this process (0: none), from
// any FdSink on descriptor 1 or noted by hand.
int StandardOutputError();
void NoteStandardOutputError(int err);
// Standard output was closed when the program started (and stands on
// /dev/null so that no file takes its place): writing to it fails with EBADF.
void MarkStandardOutputClosed();
bool StandardOutputClosed();

// The console's character writer: what WriteChar and friends end up in.
// Line programs write to a byte stream; screen programs swap in writers that
// put characters into the screen model or into a text window.
class CharWriter {
 public:
  virtual ~CharWriter() = default;
  virtual void PutChar(unsigned char c) = 0;
  virtual void ClearScreen() = 0;
};

// The plain console of the line programs: characters go out as bytes, the
// line-end mark 30 as CR LF, and a clear as the terminal's clear-and-home.
// On a terminal (control_glyphs) a control character other than bell,
// backspace, tab, line feed and carriage return shows as its code page 437
// glyph, as on the PC screen, instead of reaching the terminal as a control
// (an echoed Esc would start an escape sequence there). Without UTF-8 (utf8
// false) the glyphs are their close ASCII characters.
class StreamConsole final : public CharWriter {
 public:
  explicit StreamConsole(ByteSink& sink, bool control_glyphs = false, bool utf8 = true)
      : sink_(sink), control_glyphs_(control_glyphs), utf8_(utf8) {}
  void PutChar(unsigned char c) override;
  void ClearScreen() override;

 private:
  ByteSink& sink_;
  bool control_glyphs_;
  bool utf8_;
};

}  // namespace kestryn
