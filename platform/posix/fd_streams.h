#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text/byte_streams.h"

namespace kestryn {

// Bytes read from a file descriptor (standard input), with poll() timeouts.
// It reads one byte at a time, from a terminal as from a pipe, so that no key
// typed or scripted ahead for a child program (a shell, a "pause") is taken
// before the child starts.
//
// A wake-up descriptor (the terminal's signal pipe) may be watched as well:
// when it becomes readable while a read waits, on_wake runs (it may stop the
// process, repaint the screen) and the wait goes on.
class FdByteSource final : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  int Read(int timeout_ms) override;
  void SetWakeUp(int wake_fd, std::function<void()> on_wake) {
    wake_fd_ = wake_fd;
    on_wake_ = std::move(on_wake);
  }

 private:
  int fd_;
  bool ended_ = false;
  int wake_fd_ = -1;
  std::function<void()> on_wake_;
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

}  // namespace kestryn
