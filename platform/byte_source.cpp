#include "platform/byte_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kestryn {

int ScriptedBytes::Read(int timeout_ms) {
  while (chunk_ < chunks_.size()) {
    const std::string& c = chunks_[chunk_];
    if (pos_ < c.size()) {
      ++consumed_;
      return static_cast<unsigned char>(c[pos_++]);
    }
    // The end of a chunk is a pause in typing.
    ++chunk_;
    pos_ = 0;
    if (timeout_ms >= 0 && chunk_ < chunks_.size()) return kTimeout;
  }
  return kEnd;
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
