#pragma once

#include <string_view>

#include "platform/text/char_writer.h"

namespace kestryn {

// The narrow ways bytes come in and go out (and, from char_writer.h, the
// way characters reach a console).

// Where key bytes come from: the terminal, a pipe, or a test script.
class ByteSource {
 public:
  static constexpr int kEnd = -1;      // no more input, ever
  static constexpr int kTimeout = -2;  // nothing arrived within the timeout

  virtual ~ByteSource() = default;
  // Next byte (0-255), kEnd, or kTimeout. timeout_ms < 0 waits for ever.
  virtual int Read(int timeout_ms) = 0;
};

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

}  // namespace kestryn
