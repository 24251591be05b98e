#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kestryn {

// Where key bytes come from: the terminal, a pipe, or a test script.
class ByteSource {
 public:
  static constexpr int kEnd = -1;      // no more input, ever
  static constexpr int kTimeout = -2;  // nothing arrived within the timeout

  virtual ~ByteSource() = default;
  // Next byte (0-255), kEnd, or kTimeout. timeout_ms < 0 waits for ever.
  virtual int Read(int timeout_ms) = 0;
};

// Bytes from fixed chunks. A read with a timeout that reaches the end of a
// chunk reports kTimeout before the next chunk starts, so a script can hold a
// lone Esc apart from the bytes that follow it: {"\x1b", "abc"}.
class ScriptedBytes final : public ByteSource {
 public:
  explicit ScriptedBytes(std::string bytes) { chunks_.push_back(std::move(bytes)); }
  explicit ScriptedBytes(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  int Read(int timeout_ms) override;
  // How many bytes have been taken so far.
  std::size_t consumed() const { return consumed_; }

 private:
  std::vector<std::string> chunks_;
  std::size_t chunk_ = 0;
  std::size_t pos_ = 0;
  std::size_t consumed_ = 0;
};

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

}  // namespace kestryn
