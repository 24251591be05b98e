/*
 * Keeps a view of the bytes still unsent, so each retry or wait resumes exactly where the last
 * successful write ended.
 */
#include "platform/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

namespace kestryn {

int WriteAll(int fd, std::string_view bytes, int no_progress) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p {
        fd, POLLOUT, 0
      };
      ::poll(&p, 1, -1);
      continue;
    }
    if (n < 0) return errno;
    // Without this return, a write that keeps taking nothing would loop forever.
    if (n == 0) return no_progress;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace kestryn
