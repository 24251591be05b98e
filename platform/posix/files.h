#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/file_system.h"

namespace kestryn {

// A file open for reading, read through a buffer one byte at a time. Once
// the end has been read it stays the end, so a terminal ends at its first
// Ctrl-D.
class InputFile {
 public:
  static constexpr int kEnd = -1;
  InputFile(int fd, FileId id);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int Get() { return pos_ < end_ ? *pos_++ : Refill(); }
  // The bytes already buffered, for callers that scan in bulk.
  std::string_view Buffered() const {
    return {reinterpret_cast<const char*>(pos_), static_cast<std::size_t>(end_ - pos_)};
  }
  void Skip(std::size_t n) { pos_ += n; }
  // Reads more into an empty buffer; false at the end.
  bool Fill() {
    if (Refill() == kEnd) return false;
    --pos_;
    return true;
  }
  const FileId& id() const { return id_; }
  int read_error() const { return error_; }

 private:
  int Refill();
  int fd_;
  FileId id_;
  int error_ = 0;
  bool ended_ = false;
  unsigned char* pos_;
  unsigned char* end_;
  std::unique_ptr<unsigned char[]> buf_;
};

// A file open for writing through a buffer. The first failure is kept, so a
// full disk is found out however late it shows, and every write after it is
// dropped.
//
// A regular file is written as a replacement: the bytes go to a temporary
// file in its directory (one without a name where the file system makes
// them, so that not even a kill -9 leaves it behind; else a short name of
// our own), which takes the file's name only when Close finds every write
// done; until then the file keeps what it held (or stays absent), and
// Discard, the destructor, or a signal that ends the process removes the
// temporary file. A device or a standard stream is written as it is.
class OutputFile {
 public:
  // Written directly to fd.
  OutputFile(int fd, std::string name);
  // A replacement: fd is the temporary file temp (empty: a file without a
  // name, linked in on Close), which becomes target, both names in the
  // directory dir_fd, which the OutputFile closes.
  struct Replacement {
    int dir_fd;
    std::string temp;
    std::string target;
  };
  OutputFile(int fd, std::string name, Replacement replacement);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.size() <= kBufSize - len_ && !(len_ == 0 && bytes.size() >= kDirectSize)) {
      std::memcpy(buf_.get() + len_, bytes.data(), bytes.size());
      len_ += bytes.size();
    } else {
      WriteSlow(bytes);
    }
  }
  void Put(char c) {
    if (len_ == kBufSize) Drain();
    buf_[len_++] = c;
  }
  // Writes out the buffer and closes the file; a replacement takes the
  // file's name now, unless a write failed. Gives 0 or the first errno.
  int Close();
  // Closes without putting a replacement in place: the file as it was.
  void Discard();
  const std::string& name() const { return name_; }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBufSize = 1 << 20;
  static constexpr std::size_t kDirectSize = 1 << 16;
  void WriteSlow(std::string_view bytes);
  void Drain();
  void RemoveTemporary();
  void EndReplacement();
  int LinkUnnamedFile();
  int fd_;
  std::string name_;
  int error_ = 0;
  std::size_t len_ = 0;
  std::unique_ptr<char[]> buf_;
  std::optional<Replacement> replacement_;
  int pending_slot_ = -1;  // the temporary file's place in the signals' cleanup
};

// An open descriptor (standard input's copy) read as a file of the kinds
// given; it is closed when refused.
std::unique_ptr<InputFile> InputFromDescriptor(int fd, int* err, InputKinds kinds);

}  // namespace kestryn
