#include "platform/posix/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace kestryn {
namespace {

// More than a pipe holds, through a descriptor made non-blocking: the write
// waits for the reader instead of giving up at the first EAGAIN.
TEST(WriteAll, WaitsForANonBlockingPipeAndWritesEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i) text += std::to_string(i) + ",";
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(WriteAll(fds[1], text), 0);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(got, text);
}

TEST(WriteAll, GivesTheErrorThatStoppedIt) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(WriteAll(fds[1], "x"), EBADF);
  EXPECT_EQ(WriteAll(fds[1], ""), 0) << "nothing to write is no error";
}

}  // namespace
}  // namespace kestryn
