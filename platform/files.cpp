#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/write_all.h"

namespace kestryn {
namespace {
constexpr std::size_t kReadBuf = 1 << 16;

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
// The kinds of file the converters read and write: regular files and
// character devices (a terminal, /dev/null); a FIFO or socket is refused as
// not found.
bool ReadableKind(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISCHR(st.st_mode); }

// Reads and writes then wait as usual.
bool Blocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// What every opened name must pass: a kind that is read as a file, and
// blocking reads and writes from here on. On failure the descriptor is
// closed and the reason given (0 when it passes).
int CheckOpened(int fd, struct stat& st) {
  int e = 0;
  if (::fstat(fd, &st) != 0) {
    e = errno;
  } else if (S_ISDIR(st.st_mode)) {
    e = EISDIR;
  } else if (!ReadableKind(st)) {
    e = ENOENT;
  } else if (!Blocking(fd)) {
    e = errno;
  }
  if (e != 0) ::close(fd);
  return e;
}
}  // namespace

std::string ErrorText(int err) { return std::strerror(err); }

InputFile::InputFile(int fd, FileId id) : fd_(fd), id_(id), buf_(new unsigned char[kReadBuf]) {
  pos_ = end_ = buf_.get();
}

InputFile::~InputFile() { ::close(fd_); }

int InputFile::Refill() {
  for (;;) {
    ssize_t n = ::read(fd_, buf_.get(), kReadBuf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) {
      pos_ = end_ = buf_.get();
      return kEnd;
    }
    pos_ = buf_.get();
    end_ = pos_ + n;
    return *pos_++;
  }
}

OutputFile::OutputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)), buf_(new char[kBufSize]) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) Close();
}

void OutputFile::Drain() {
  if (error_ == 0 && len_ > 0) error_ = WriteAll(fd_, std::string_view(buf_.get(), len_), ENOSPC);
  len_ = 0;
}

void OutputFile::WriteSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (len_ == kBufSize) Drain();
    std::size_t n = std::min(bytes.size(), kBufSize - len_);
    std::memcpy(buf_.get() + len_, bytes.data(), n);
    len_ += n;
    bytes.remove_prefix(n);
  }
}

int OutputFile::Close() {
  if (fd_ < 0) return error_;
  Drain();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_;
}

FileSystem::FileSystem() : dir_fd_(AT_FDCWD) {}

FileSystem::FileSystem(const std::string& dir)
    : dir_fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), owned_(true) {}

FileSystem::~FileSystem() {
  if (owned_ && dir_fd_ >= 0) ::close(dir_fd_);
}

std::unique_ptr<InputFile> FileSystem::OpenInput(const std::string& name, int* err) const {
  int e = 0;
  std::unique_ptr<InputFile> result;
  if (name.empty()) {
    e = ENOENT;
  } else {
    // Opened without blocking, so that a FIFO cannot hold the program where
    // no key reaches it; only regular files and character devices are read.
    int fd = ::openat(dir_fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
      e = errno;
    } else if ((e = CheckOpened(fd, st)) == 0) {
      result = std::make_unique<InputFile>(fd, IdOf(st));
    }
  }
  if (err) *err = e;
  return result;
}

std::unique_ptr<OutputFile> FileSystem::CreateOutput(const std::string& name, const InputFile* not_this,
                                                     int* err) const {
  int e = 0;
  std::unique_ptr<OutputFile> result;
  if (name.empty()) {
    e = ENOENT;
  } else {
    // Opened without O_TRUNC: the identity check must come before anything
    // is emptied, or the user's input text would be lost.
    // Not blocking either: a FIFO without a reader fails at once (ENXIO),
    // and one with a reader is refused below.
    int fd = ::openat(dir_fd_, name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0) {
      e = errno == ENXIO ? ENOENT : errno;
    } else if ((e = CheckOpened(fd, st)) != 0) {
      // closed, and e says why
    } else if (not_this && IdOf(st) == not_this->id()) {
      e = EBUSY;
      ::close(fd);
    } else if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
      // A read-only file is not created over, even by a user (root) whom
      // the system would let write it: read-only is what the attribute
      // tools make of a file that must be kept.
      e = EACCES;
      ::close(fd);
    } else {
      if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        e = errno;
        ::close(fd);
      } else {
        result = std::make_unique<OutputFile>(fd, name);
      }
    }
  }
  if (err) *err = e;
  return result;
}

}  // namespace kestryn
