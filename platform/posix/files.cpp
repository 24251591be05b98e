#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/random.h>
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

// A short name of our own for a temporary file in a directory: ".tmp-"
// and eight letters, so that it fits beside a name of any length.
std::string TemporaryName(unsigned attempt) {
  std::uint64_t mix = 0;
  if (::getrandom(&mix, sizeof mix, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof mix)) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
  }
  mix ^= attempt * 0x9E3779B97F4A7C15ULL;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = ".tmp-";
  for (int i = 0; i < 8; ++i) {
    name.push_back(kLetters[mix % 62]);
    mix /= 62;
  }
  return name;
}

// The file without a name (O_TMPFILE) linked into dir under a temporary
// name of our own; that name, or empty with errno set.
std::string LinkUnnamed(int fd, int dir_fd) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryName(attempt);
    // AT_EMPTY_PATH needs a privilege; the descriptor's /proc link does not.
    if (::linkat(fd, "", dir_fd, temp.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, proc.c_str(), dir_fd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return temp;
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

// The old file, for its extended attributes: by a descriptor it was opened
// with, or, when it may not be read, by its /proc name through a path-only
// descriptor.
class AttributeSource {
 public:
  AttributeSource(int dir_fd, const std::string& name) {
    fd_ = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0 && (errno == EACCES || errno == EPERM)) {
      fd_ = ::openat(dir_fd, name.c_str(), O_PATH | O_CLOEXEC);
      if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
  }
  ~AttributeSource() {
    if (fd_ >= 0) ::close(fd_);
  }
  AttributeSource(const AttributeSource&) = delete;
  AttributeSource& operator=(const AttributeSource&) = delete;
  bool open() const { return fd_ >= 0; }
  ssize_t List(char* names, std::size_t size) const {
    return path_.empty() ? ::flistxattr(fd_, names, size) : ::listxattr(path_.c_str(), names, size);
  }
  ssize_t Get(const char* attr, void* value, std::size_t size) const {
    return path_.empty() ? ::fgetxattr(fd_, attr, value, size) : ::getxattr(path_.c_str(), attr, value, size);
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// The old file's extended attributes (its DOS attributes, its access
// lists) onto the replacement. 0, or kAttributesNotKept when one could not
// be set and the replacement does not hold it already (as a label the
// system gives every new file of a folder).
int CopyExtendedAttributes(const AttributeSource& from, int to) {
  ssize_t size = from.List(nullptr, 0);
  if (size < 0) return errno == ENOTSUP ? 0 : kAttributesNotKept;
  if (size == 0) return 0;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = from.List(names.data(), names.size());
  if (size <= 0) return size < 0 ? kAttributesNotKept : 0;
  std::vector<char> value, there;
  for (std::size_t pos = 0; pos < static_cast<std::size_t>(size);) {
    const char* attr = names.data() + pos;
    pos += std::strlen(attr) + 1;
    ssize_t len = from.Get(attr, nullptr, 0);
    if (len < 0) continue;
    value.resize(static_cast<std::size_t>(len) + 1);
    len = from.Get(attr, value.data(), value.size());
    if (len < 0) continue;
    if (::fsetxattr(to, attr, value.data(), static_cast<std::size_t>(len), 0) == 0) continue;
    there.resize(value.size());
    const ssize_t has = ::fgetxattr(to, attr, there.data(), there.size());
    if (has != len || std::memcmp(there.data(), value.data(), static_cast<std::size_t>(len)) != 0)
      return kAttributesNotKept;
  }
  return 0;
}

// The old file's owner, permission bits and extended attributes onto its
// replacement: 0, or what could not be kept.
int KeepWhatTheFileWas(int fd, int dir_fd, const std::string& base, const struct stat& st) {
  // The owner first (the system gave the new file ours, or the folder's
  // group): a change of owner clears the set-user-ID bits that the mode
  // then puts back.
  struct stat made {};
  if (::fstat(fd, &made) != 0) return errno;
  if (made.st_uid != st.st_uid || made.st_gid != st.st_gid) {
    const uid_t uid = made.st_uid == st.st_uid ? static_cast<uid_t>(-1) : st.st_uid;
    const gid_t gid = made.st_gid == st.st_gid ? static_cast<gid_t>(-1) : st.st_gid;
    if (::fchown(fd, uid, gid) != 0) return kOwnerNotKept;
  }
  if (::fchmod(fd, st.st_mode & 07777) != 0) return kModeNotKept;
  const AttributeSource old(dir_fd, base);
  if (old.open()) {
    if (int e = CopyExtendedAttributes(old, fd)) return e;
  } else if (errno != ENOENT) {
    return kAttributesNotKept;
  }
  // What the system may have changed quietly (a set-group-ID bit for a
  // group the user is not in; a mode that an access list set afresh).
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if (now.st_uid != st.st_uid || now.st_gid != st.st_gid) return kOwnerNotKept;
  if ((now.st_mode & 07777) != (st.st_mode & 07777)) return kModeNotKept;
  return 0;
}

// The permission bits a new file gets.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ErrorText(int err) {
  switch (err) {
    case kNotRegularFile: return "not a regular file";
    case kOwnerNotKept: return "its owner cannot be kept: not written";
    case kModeNotKept: return "its permissions cannot be kept: not written";
    case kAttributesNotKept: return "its extended attributes cannot be kept: not written";
    default: break;
  }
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
  if (!replacement_->temp.empty()) pending_slot_ = signals::AddPendingFile(replacement_->dir_fd, replacement_->temp);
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
  if (len_ == 0 && bytes.size() >= kDirectSize) {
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
  if (!replacement_->temp.empty()) ::unlinkat(replacement_->dir_fd, replacement_->temp.c_str(), 0);
  EndReplacement();
}

void OutputFile::EndReplacement() {
  signals::DropPendingFile(pending_slot_);
  pending_slot_ = -1;
  ::close(replacement_->dir_fd);
  replacement_.reset();
}

// A file without a name gets one of our own beside its target (kept for
// the ending signals' cleanup) while its descriptor is still open.
int OutputFile::LinkUnnamedFile() {
  Replacement& r = *replacement_;
  if (!r.temp.empty()) return 0;
  r.temp = LinkUnnamed(fd_, r.dir_fd);
  if (r.temp.empty()) return errno;
  pending_slot_ = signals::AddPendingFile(r.dir_fd, r.temp);
  return 0;
}

int OutputFile::Close() {
  if (fd_ < 0) return error_;
  Drain();
  if (replacement_ && error_ == 0) error_ = LinkUnnamedFile();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (replacement_) {
    const Replacement& r = *replacement_;
    if (error_ == 0 && ::renameat(r.dir_fd, r.temp.c_str(), r.dir_fd, r.target.c_str()) != 0) error_ = errno;
    if (error_ == 0)
      EndReplacement();
    else
      RemoveTemporary();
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

  // The replacement is made in the target's own directory, reached by a
  // descriptor, so that a name of any length the system allows has room
  // beside it: a file without a name where the file system can make one
  // (nothing is left after even a kill -9), else a short name of our own.
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const int out_dir = ::openat(dir_fd_, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (out_dir < 0) return fail(errno);
  auto fail_in_dir = [&](int e, int fd, const std::string& temp) {
    if (fd >= 0) ::close(fd);
    if (!temp.empty()) ::unlinkat(out_dir, temp.c_str(), 0);
    ::close(out_dir);
    return fail(e);
  };
  std::string temp;
  int fd = ::openat(out_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // Linked in at the end through /proc, or with a privilege.
  if (fd >= 0 && ::access("/proc/self/fd", X_OK) != 0 && ::geteuid() != 0) {
    ::close(fd);
    fd = -1;
  } else if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return fail_in_dir(errno, -1, "");
  }
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(attempt);
    fd = ::openat(out_dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return fail_in_dir(errno, -1, "");
  }
  if (fd < 0) return fail_in_dir(EEXIST, -1, "");
  if (exists) {
    // What the old file was, or nothing is written: the old file stays.
    if (int e = KeepWhatTheFileWas(fd, out_dir, base, st)) return fail_in_dir(e, fd, temp);
  } else if (::fchmod(fd, NewFileMode()) != 0) {
    return fail_in_dir(kModeNotKept, fd, temp);
  }
  if (err) *err = 0;
  return std::make_unique<OutputFile>(fd, name, OutputFile::Replacement{out_dir, temp, base});
}

}  // namespace kestryn
