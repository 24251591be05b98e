#include "platform/byte_sink.h"

#include <unistd.h>

#include <cerrno>

#include "platform/glyphs.h"

namespace kestryn {

void FdSink::Write(std::string_view bytes) {
  buf_.append(bytes);
  if (buf_.size() >= 1 << 16) Flush();
}

void FdSink::Flush() {
  std::size_t done = 0;
  while (done < buf_.size()) {
    ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the reader has gone: nothing more can be shown
    done += static_cast<std::size_t>(n);
  }
  buf_.clear();
}

void StreamConsole::PutChar(unsigned char c) {
  if (c == 30) {
    sink_.Write("\r\n");
  } else if (control_glyphs_ && (c < 32 || c == 127) && c != 7 && c != 8 && c != 9 && c != 10 && c != 13) {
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
