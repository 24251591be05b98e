#include "platform/posix/fd_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/write_all.h"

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
  if (buf_.size() >= 1 << 16) Flush();
}

void FdSink::Flush() {
  if (fd_ == STDOUT_FILENO && g_standard_output_closed && !buf_.empty() && error_ == 0) {
    error_ = EBADF;
    NoteStandardOutputError(error_);
  }
  if (error_ == 0 && !buf_.empty()) {
    error_ = WriteAll(fd_, buf_);
    if (error_ != 0 && fd_ == STDOUT_FILENO) NoteStandardOutputError(error_);
  }
  buf_.clear();
}

int FdByteSource::Read(int timeout_ms) {
  if (ended_) return kEnd;
  for (;;) {
    if (wake_fd_ >= 0) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      int r = ::poll(p, 2, timeout_ms);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return kTimeout;
      if (r > 0 && (p[1].revents & POLLIN)) {
        if (on_wake_) on_wake_();
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      }
    } else if (timeout_ms >= 0) {
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, timeout_ms);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return kTimeout;
    }
    unsigned char b;
    ssize_t n = ::read(fd_, &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file, a hang-up or a read error all end the input for good.
      ended_ = true;
      return kEnd;
    }
    return b;
  }
}

}  // namespace kestryn
