#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kestryn {

// Identity of an open file (device and inode): two names, one file.
struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// A file open for reading, read through a buffer one byte at a time.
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
  unsigned char* pos_;
  unsigned char* end_;
  std::unique_ptr<unsigned char[]> buf_;
};

// A file open for writing through a buffer. The first failure is kept, so a
// full disk is found out however late it shows.
class OutputFile {
 public:
  OutputFile(int fd, std::string name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.size() <= kBufSize - len_) {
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
  // Writes out the buffer and closes the file; gives 0 or the first errno.
  int Close();
  const std::string& name() const { return name_; }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBufSize = 1 << 16;
  void WriteSlow(std::string_view bytes);
  void Drain();
  int fd_;
  std::string name_;
  int error_ = 0;
  std::size_t len_ = 0;
  std::unique_ptr<char[]> buf_;
};

// File names as the user typed them, relative to one directory: the current
// directory of the process, or a directory of a test's own.
class FileSystem {
 public:
  FileSystem();                                 // the current directory
  explicit FileSystem(const std::string& dir);  // names relative to dir
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Opens an existing file for reading; a directory is refused (EISDIR),
  // as is anything but a regular file or a character device (ENOENT), and
  // nothing blocks in the open. On failure gives null and sets *err to the
  // system's reason.
  std::unique_ptr<InputFile> OpenInput(const std::string& name, int* err = nullptr) const;
  // Creates the file, or empties it if it exists. When not_this is given and
  // the name is that same file, it is refused untouched; so is a read-only
  // file (no write permission at all), whoever the user. Only regular files
  // and character devices are written; anything else is ENOENT.
  std::unique_ptr<OutputFile> CreateOutput(const std::string& name, const InputFile* not_this = nullptr,
                                           int* err = nullptr) const;
  // The directory file descriptor names are resolved against (AT_FDCWD or own).
  int dir_fd() const { return dir_fd_; }

 private:
  int dir_fd_;
  bool owned_ = false;
};

// The system's text for an errno value.
std::string ErrorText(int err);

}  // namespace kestryn
