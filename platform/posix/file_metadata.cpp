#include "platform/posix/file_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace kestryn {
namespace {

namespace fs = std::filesystem;

void Fail(int* err, int e) {
  if (err) *err = e;
}

fs::file_type TypeOf(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return fs::file_type::regular;
    case S_IFDIR: return fs::file_type::directory;
    case S_IFLNK: return fs::file_type::symlink;
    case S_IFBLK: return fs::file_type::block;
    case S_IFCHR: return fs::file_type::character;
    case S_IFIFO: return fs::file_type::fifo;
    case S_IFSOCK: return fs::file_type::socket;
    default: return fs::file_type::unknown;
  }
}

FileStatus StatusFrom(const struct stat& st) {
  return FileStatus{TypeOf(st.st_mode), static_cast<fs::perms>(st.st_mode & 07777)};
}

// A name relative to the file system's directory, as a path the by-name
// calls without an *at() form can use.
std::string PathOf(const FileSystem& files, const std::string& name) {
  if (files.dir_fd() == AT_FDCWD || (!name.empty() && name[0] == '/')) return name;
  return "/proc/self/fd/" + std::to_string(files.dir_fd()) + "/" + name;
}

// A value through getxattr or fgetxattr, its buffer grown while the value
// grows between the calls.
template <typename Get>
std::optional<std::string> ReadXattr(Get get, int* err) {
  std::string buf(256, '\0');
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = get(buf.data(), buf.size());
    if (n >= 0) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    if (errno != ERANGE) break;
    ssize_t need = get(nullptr, 0);
    if (need < 0) break;
    buf.assign(static_cast<std::size_t>(need) + 1, '\0');
  }
  Fail(err, errno);
  return std::nullopt;
}

}  // namespace

std::optional<FileStatus> StatusOf(const FileSystem& files, const std::string& name, int* err) {
  struct stat st {};
  if (name.empty() || ::fstatat(files.dir_fd(), name.c_str(), &st, 0) != 0) {
    Fail(err, name.empty() ? ENOENT : errno);
    return std::nullopt;
  }
  return StatusFrom(st);
}

bool SetPermissions(const FileSystem& files, const std::string& name, fs::perms permissions, int* err) {
  if (::fchmodat(files.dir_fd(), name.c_str(), static_cast<mode_t>(permissions & fs::perms::mask), 0) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

std::optional<std::string> GetExtendedAttribute(const FileSystem& files, const std::string& name,
                                                const std::string& attribute, int* err) {
  const std::string path = PathOf(files, name);
  return ReadXattr([&](char* buf, std::size_t n) { return ::getxattr(path.c_str(), attribute.c_str(), buf, n); }, err);
}

bool SetExtendedAttribute(const FileSystem& files, const std::string& name, const std::string& attribute,
                          std::string_view value, int* err) {
  const std::string path = PathOf(files, name);
  if (::setxattr(path.c_str(), attribute.c_str(), value.data(), value.size(), 0) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

bool RemoveExtendedAttribute(const FileSystem& files, const std::string& name, const std::string& attribute, int* err) {
  const std::string path = PathOf(files, name);
  if (::removexattr(path.c_str(), attribute.c_str()) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

fs::perms FileCreationMask() {
  // The system has no call that only reads it: set and put back.
  const mode_t m = ::umask(0);
  ::umask(m);
  return static_cast<fs::perms>(m);
}

fs::perms SetFileCreationMask(fs::perms mask) {
  return static_cast<fs::perms>(::umask(static_cast<mode_t>(mask & fs::perms::mask)));
}

std::unique_ptr<MetadataFile> MetadataFile::Open(const FileSystem& files, const std::string& name, int* err) {
  Fail(err, 0);
  if (name.empty()) {
    Fail(err, ENOENT);
    return nullptr;
  }
  // Only regular files: a device or FIFO is not opened at all (opening one
  // can act on the device) and counts as not found.
  struct stat before {};
  if (::fstatat(files.dir_fd(), name.c_str(), &before, 0) != 0) {
    Fail(err, errno);
    return nullptr;
  }
  if (S_ISDIR(before.st_mode) || !S_ISREG(before.st_mode)) {
    Fail(err, S_ISDIR(before.st_mode) ? EISDIR : ENOENT);
    return nullptr;
  }
  // Non-blocking all the same, should the name change in between.
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  bool writable = true;
  int fd = ::openat(files.dir_fd(), name.c_str(), O_RDWR | kFlags);
  if (fd < 0) {
    writable = false;
    fd = ::openat(files.dir_fd(), name.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) {
    Fail(err, errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(err, S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : ENOENT);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<MetadataFile>(new MetadataFile(fd, writable));
}

MetadataFile::~MetadataFile() { Close(); }

int MetadataFile::Close() {
  if (fd_ < 0) return 0;
  int e = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return e;
}

std::optional<FileStatus> MetadataFile::Status(int* err) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  return StatusFrom(st);
}

std::optional<std::uint64_t> MetadataFile::Size(int* err) const {
  off_t here = ::lseek(fd_, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(fd_, 0, SEEK_END);
  if (end < 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  ::lseek(fd_, here, SEEK_SET);
  return static_cast<std::uint64_t>(end);
}

std::optional<FileTime> MetadataFile::ModificationTime(int* err) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  return FileTime{std::chrono::seconds{st.st_mtim.tv_sec}};
}

bool MetadataFile::SetModificationTime(FileTime time, int* err) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time.time_since_epoch().count()), 0}};
  if (::futimens(fd_, times) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

std::optional<std::string> MetadataFile::GetExtendedAttribute(const std::string& attribute, int* err) const {
  const int fd = fd_;
  return ReadXattr([&](char* buf, std::size_t n) { return ::fgetxattr(fd, attribute.c_str(), buf, n); }, err);
}

}  // namespace kestryn
