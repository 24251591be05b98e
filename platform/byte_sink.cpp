/*
 * Carries console characters to a file descriptor. StreamConsole turns each character into bytes,
 * FdSink gathers them and writes them on a flush, and the first standard output error is kept
 * process-wide for a later query.
 */
#include "platform/byte_sink.h"

#include <unistd.h>

#include <cerrno>

#include "platform/glyphs.h"
#include "platform/marks.h"
#include "platform/write_all.h"

namespace kestryn {

namespace {
int g_standard_output_error = 0;
bool g_standard_output_closed = false;
}  // namespace

void MarkStandardOutputClosed() { g_standard_output_closed = true; }
bool StandardOutputClosed() { return g_standard_output_closed; }

int StandardOutputError() { return g_standard_output_error; }

void NoteStandardOutputError(int err) {
  if (g_standard_output_error == 0) g_standard_output_error = err;
}

void FdSink::Write(std::string_view bytes) {
  if (error_ != 0) return;
  buf_.append(bytes);
  // Output is held until 65536 bytes gather, or until a flush.
  if (buf_.size() >= 1 << 16) Flush();
}

void FdSink::Flush() {
  if (fd_ == STDOUT_FILENO && g_standard_output_closed && !buf_.empty() && error_ == 0) {
    // The descriptor stands on /dev/null, where a write would succeed, so the error is set by
    // hand.
    error_ = EBADF;
    NoteStandardOutputError(error_);
  }
  if (error_ == 0 && !buf_.empty()) {
    error_ = WriteAll(fd_, buf_);
    if (error_ != 0 && fd_ == STDOUT_FILENO) NoteStandardOutputError(error_);
  }
  // Emptied after a failure too, so lost bytes are never retried.
  buf_.clear();
}

void StreamConsole::PutChar(unsigned char c) {
  if (c == kLineEnd) {
    sink_.Write(kCrLf);
  } else if (control_glyphs_ && ShownAsGlyph(c)) {
    std::string glyph;
    AppendGlyph(c, utf8_, glyph);
    sink_.Write(glyph);
  } else {
    char ch = static_cast<char>(c);
    sink_.Write(std::string_view(&ch, 1));
  }
}

void StreamConsole::ClearScreen() { sink_.WriteControl("\x1b[H\x1b[2J"); }

}  // namespace kestryn
