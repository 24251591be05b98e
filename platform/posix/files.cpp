#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/signals.h"
#include "platform/posix/write_all.h"

namespace kestryn {
namespace {
constexpr std::size_t kReadBuf = 1 << 18;

// What the process may not set on a replacement (another user's owner), it
// leaves as the system made it.
void BestEffort(int) {}

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Reads and writes then wait as usual.
bool Blocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Files of the kernel's own (/proc, /sys and the like) show as regular
// files but are not texts: reading one may never end or may change the
// system's state.
bool OnPseudoFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  constexpr unsigned long kPseudo[] = {
      0x9fa0,      // proc
      0x62656572,  // sysfs
      0x64626720,  // debugfs
      0x74726163,  // tracefs
      0x73636673,  // securityfs
      0x63677270,  // cgroup2
      0x27e0eb,    // cgroup
      0x62656570,  // configfs
      0xde5e81e4,  // efivarfs
  };
  for (unsigned long magic : kPseudo)
    if (static_cast<unsigned long>(fs.f_type) == magic) return true;
  return false;
}

// Whether an opened file is of a kind the reader takes: 0, or the reason.
int InputKindCheck(int fd, const struct stat& st, InputKinds kinds) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode)) return OnPseudoFileSystem(fd) ? kNotRegularFile : 0;
  if (S_ISCHR(st.st_mode)) return ::isatty(fd) == 1 ? 0 : kNotRegularFile;
  if ((S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) && kinds == InputKinds::kAlsoStreams) return 0;
  return kNotRegularFile;
}

// The name a symbolic link leads to, relative to the same directory as the
// link's name; name itself when it is no link (or is missing).
int ResolveLinks(int dir_fd, std::string& name) {
  for (int depth = 0; depth < 40; ++depth) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlinkat(dir_fd, name.c_str(), buf.data(), buf.size());
    if (n < 0) return errno == EINVAL || errno == ENOENT ? 0 : errno;
    if (static_cast<std::size_t>(n) >= buf.size()) return ENAMETOOLONG;
    std::string to(buf.data(), static_cast<std::size_t>(n));
    const std::size_t slash = name.rfind('/');
    if (to.front() != '/' && slash != std::string::npos) to = name.substr(0, slash + 1) + to;
    name = to;
  }
  return ELOOP;
}

// A name for the temporary file beside target that no file has yet:
// ".NAME.XXXXXX" in target's directory, hidden from a plain listing.
std::string TemporaryName(const std::string& target, unsigned attempt) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // room for the suffix within a name's limit
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16) ^
                      (attempt * 2654435761UL);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix.push_back(kLetters[mix % 62]);
    mix /= 62;
  }
  return dir + "." + base + "." + suffix;
}

// The existing file's extended attributes (its DOS attributes, its access
// lists) onto the replacement, where the process may set them.
void CopyExtendedAttributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(from, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (std::size_t pos = 0; pos < static_cast<std::size_t>(size);) {
    const char* attr = names.data() + pos;
    pos += std::strlen(attr) + 1;
    ssize_t len = ::fgetxattr(from, attr, nullptr, 0);
    if (len < 0) continue;
    value.resize(static_cast<std::size_t>(len) + 1);
    len = ::fgetxattr(from, attr, value.data(), value.size());
    if (len >= 0) BestEffort(::fsetxattr(to, attr, value.data(), static_cast<std::size_t>(len), 0));
  }
}

// The permission bits a new file gets.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ErrorText(int err) {
  if (err == kNotRegularFile) return "not a regular file";
  return std::strerror(err);
}

InputFile::InputFile(int fd, FileId id) : fd_(fd), id_(id), buf_(new unsigned char[kReadBuf]) {
  pos_ = end_ = buf_.get();
}

InputFile::~InputFile() { ::close(fd_); }

int InputFile::Refill() {
  while (!ended_) {
    ssize_t n = ::read(fd_, buf_.get(), kReadBuf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error_ = errno;
      ended_ = true;
      break;
    }
    pos_ = buf_.get();
    end_ = pos_ + n;
    return *pos_++;
  }
  pos_ = end_ = buf_.get();
  return kEnd;
}

OutputFile::OutputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)), buf_(new char[kBufSize]) {}

OutputFile::OutputFile(int fd, std::string name, Replacement replacement) : OutputFile(fd, std::move(name)) {
  replacement_ = std::move(replacement);
  pending_slot_ = signals::AddPendingFile(replacement_->dir_fd, replacement_->temp);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  if (replacement_)
    Discard();
  else
    Close();
}

void OutputFile::Drain() {
  if (error_ == 0 && len_ > 0) error_ = WriteAll(fd_, std::string_view(buf_.get(), len_), ENOSPC);
  len_ = 0;
}

void OutputFile::WriteSlow(std::string_view bytes) {
  if (error_ != 0) return;
  if (len_ > 0 && bytes.size() >= kBufSize) Drain();
  if (len_ == 0 && bytes.size() >= kBufSize) {
    // Large blocks go out as they are, without a copy.
    error_ = WriteAll(fd_, bytes, ENOSPC);
    return;
  }
  while (!bytes.empty()) {
    if (len_ == kBufSize) Drain();
    std::size_t n = std::min(bytes.size(), kBufSize - len_);
    std::memcpy(buf_.get() + len_, bytes.data(), n);
    len_ += n;
    bytes.remove_prefix(n);
  }
}

void OutputFile::RemoveTemporary() {
  ::unlinkat(replacement_->dir_fd, replacement_->temp.c_str(), 0);
  signals::DropPendingFile(pending_slot_);
  pending_slot_ = -1;
  replacement_.reset();
}

int OutputFile::Close() {
  if (fd_ < 0) return error_;
  Drain();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (replacement_) {
    if (error_ == 0 && ::renameat(replacement_->dir_fd, replacement_->temp.c_str(), replacement_->dir_fd,
                                  replacement_->target.c_str()) != 0)
      error_ = errno;
    if (error_ == 0) {
      signals::DropPendingFile(pending_slot_);
      pending_slot_ = -1;
      replacement_.reset();
    } else {
      RemoveTemporary();
    }
  }
  return error_;
}

void OutputFile::Discard() {
  if (fd_ < 0) return;
  len_ = 0;
  ::close(fd_);
  fd_ = -1;
  if (replacement_) RemoveTemporary();
}

FileSystem::FileSystem() : dir_fd_(AT_FDCWD) {}

FileSystem::FileSystem(const std::string& dir)
    : dir_fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), owned_(true) {}

FileSystem::~FileSystem() {
  if (owned_ && dir_fd_ >= 0) ::close(dir_fd_);
}

std::unique_ptr<InputFile> InputFromDescriptor(int fd, int* err, InputKinds kinds) {
  struct stat st {};
  int e = ::fstat(fd, &st) != 0 ? errno : InputKindCheck(fd, st, kinds);
  if (err) *err = e;
  if (e != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<InputFile>(fd, IdOf(st));
}

std::optional<FileId> FileSystem::Identify(const std::string& name) const {
  struct stat st {};
  if (name.empty() || ::fstatat(dir_fd_, name.c_str(), &st, 0) != 0) return std::nullopt;
  return IdOf(st);
}

std::unique_ptr<InputFile> FileSystem::OpenInput(const std::string& name, int* err, InputKinds kinds) const {
  int e = 0;
  std::unique_ptr<InputFile> result;
  if (name.empty()) {
    e = ENOENT;
  } else {
    // Opened without blocking, so that nothing holds the program where no
    // key reaches it; a FIFO the command line reads waits for its writer,
    // as a shell's reader does (Ctrl-C ends the wait).
    struct stat before {};
    const bool wait_for_writer = kinds == InputKinds::kAlsoStreams &&
                                 ::fstatat(dir_fd_, name.c_str(), &before, 0) == 0 && S_ISFIFO(before.st_mode);
    int fd = ::openat(dir_fd_, name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (wait_for_writer ? 0 : O_NONBLOCK));
    struct stat st {};
    if (fd < 0) {
      e = errno;
    } else if (::fstat(fd, &st) != 0) {
      e = errno;
    } else if ((e = InputKindCheck(fd, st, kinds)) == 0 && !Blocking(fd)) {
      e = errno;
    }
    if (fd >= 0 && e != 0) ::close(fd);
    if (fd >= 0 && e == 0) result = std::make_unique<InputFile>(fd, IdOf(st));
  }
  if (err) *err = e;
  return result;
}

std::unique_ptr<OutputFile> FileSystem::CreateOutput(const std::string& name, const InputFile* not_this,
                                                     int* err) const {
  auto fail = [&](int e) -> std::unique_ptr<OutputFile> {
    if (err) *err = e;
    return nullptr;
  };
  if (name.empty()) return fail(ENOENT);
  std::string target = name;
  if (int e = ResolveLinks(dir_fd_, target)) return fail(e);
  struct stat st {};
  bool exists = true;
  if (::fstatat(dir_fd_, target.c_str(), &st, 0) != 0) {
    if (errno != ENOENT) return fail(errno);
    exists = false;
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (not_this && IdOf(st) == not_this->id()) return fail(EBUSY);
    if (S_ISCHR(st.st_mode)) {
      int fd = ::openat(dir_fd_, target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) return fail(errno);
      if (!Blocking(fd)) {
        const int e = errno;
        ::close(fd);
        return fail(e);
      }
      if (err) *err = 0;
      return std::make_unique<OutputFile>(fd, name);
    }
    if (!S_ISREG(st.st_mode)) return fail(kNotRegularFile);
    // A read-only file is not written over, even by a user (root) whom the
    // system would let write it: read-only is what the attribute tools make
    // of a file that must be kept. Nor is a file the user may not write,
    // though the directory would let it be replaced.
    if ((st.st_mode & 0222) == 0) return fail(EACCES);
    if (::faccessat(dir_fd_, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
  }

  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(target, attempt);
    fd = ::openat(dir_fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);
  if (exists) {
    // The owner first: a change of owner clears the set-user-ID bits that
    // the mode then puts back.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
      BestEffort(::fchown(fd, static_cast<uid_t>(-1), st.st_gid));
    BestEffort(::fchmod(fd, st.st_mode & 07777));
    int old = ::openat(dir_fd_, target.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (old >= 0) {
      CopyExtendedAttributes(old, fd);
      ::close(old);
    }
  } else {
    BestEffort(::fchmod(fd, NewFileMode()));
  }
  if (err) *err = 0;
  return std::make_unique<OutputFile>(fd, name, OutputFile::Replacement{dir_fd_, temp, target});
}

}  // namespace kestryn
