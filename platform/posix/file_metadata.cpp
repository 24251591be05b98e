/*
 * Reads and changes a file's metadata through Linux system calls, by name or on an open
 * descriptor. Stat results go through StatusFrom into a FileStatus, and both ways of reading an
 * extended attribute share ReadXattr. A failing call hands its errno to Fail, which copies it to
 * the caller's err. MetadataFile::Open lets only a regular file through and keeps one descriptor,
 * which the other methods use until Close. EndingSignalsWait stands apart: it blocks signals for
 * as long as it lives.
 */
#include "platform/posix/file_metadata.h"
#include "platform/posix/file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kestryn {
namespace {

namespace fs = std::filesystem;

// The FAT driver's attribute calls: a 32-bit word through a pointer.
constexpr unsigned long kFatGetAttributes = _IOR('r', 0x10, std::uint32_t);
// _IOR and _IOW pack the direction and the argument's size into the request number, so a type of
// another width would make a different request.
constexpr unsigned long kFatSetAttributes = _IOW('r', 0x11, std::uint32_t);

// Lets callers pass a null err. The errno must be handed over before another call can change it.
void Fail(int* err, int e) {
  if (err) *err = e;
}

// The type is a number within S_IFMT, not a set of flags: S_IFBLK (060000) contains the bit of
// S_IFDIR (040000), so testing single bits would mix the two up.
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

FileInstant InstantOf(const struct timespec& t) {
  return FileInstant{std::chrono::seconds{t.tv_sec} + std::chrono::nanoseconds{t.tv_nsec}};
}

// Rounds down, not toward zero, to keep the nanoseconds from going negative: a quarter second
// before 1970 becomes -1 s and 750,000,000 ns. With -250,000,000 ns futimens would fail with
// EINVAL.
struct timespec TimespecOf(FileInstant t) {
  const auto secs = std::chrono::floor<std::chrono::seconds>(t);
  return {static_cast<time_t>(secs.time_since_epoch().count()), static_cast<long>((t - secs).count())};
}

// The casts need no table, since the values of std::filesystem::perms are the POSIX mode bits.
FileStatus StatusFrom(const struct stat& st) {
  return FileStatus{TypeOf(st.st_mode),
                    static_cast<fs::perms>(st.st_mode & 07777),
                    static_cast<std::uint64_t>(st.st_dev),
                    static_cast<std::uint64_t>(st.st_size),
                    InstantOf(st.st_atim),
                    InstantOf(st.st_mtim)};
}

// A name relative to the file system's directory, as a path the by-name
// calls without an *at() form can use.
std::string PathOf(const FileSystem& files, const std::string& name) {
  // With the working directory as base, or an absolute name, the name already works as it is.
  // Otherwise "a/b" under descriptor 5 becomes "/proc/self/fd/5/a/b", which needs /proc to be
  // mounted.
  if (files.dir_fd() == AT_FDCWD || (!name.empty() && name[0] == '/')) return name;
  return "/proc/self/fd/" + std::to_string(files.dir_fd()) + "/" + name;
}

// A value through getxattr or fgetxattr: one call for a value that fits the
// first buffer, the buffer grown while the value grows between the calls.
template <typename Get>
std::optional<std::string> ReadXattr(Get get, int* err) {
  char first[80];  // every text form and a file server's blob fit; the kernel allocates this much
  ssize_t n = get(first, sizeof first);
  if (n >= 0) return std::string(first, static_cast<std::size_t>(n));
  std::string buf;
  // Only ERANGE, a buffer too small, is worth another try; ENODATA and the like go straight to the
  // error below. The limit ends the loop should the value grow again and again.
  for (int tries = 0; tries < 4 && errno == ERANGE; ++tries) {
    ssize_t need = get(nullptr, 0);
    if (need < 0) break;
    // The extra byte keeps the size above 0 when the value has become empty: a size of 0 asks for
    // the length and would copy nothing.
    buf.assign(static_cast<std::size_t>(need) + 1, '\0');
    n = get(buf.data(), buf.size());
    if (n >= 0) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
  }
  Fail(err, errno);
  return std::nullopt;
}

// The signals whose default action ends the process, but those a fault
// raises: they wait while a file is less protected than it should be.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  // SIGTSTP is held too, although it stops the process rather than ending it. SIGKILL and SIGSTOP
  // cannot be blocked, so they are not listed.
  for (int sig : {
           SIGHUP,
           SIGINT,
           SIGQUIT,
           SIGPIPE,
           SIGALRM,
           SIGTERM,
           SIGUSR1,
           SIGUSR2,
           SIGXCPU,
           SIGXFSZ,
           SIGVTALRM,
           SIGPROF,
           SIGTSTP,
#ifdef SIGPOLL
           SIGPOLL,
#endif
#ifdef SIGPWR
           SIGPWR,
#endif
#ifdef SIGSTKFLT
           SIGSTKFLT,
#endif
       })
    sigaddset(&set, sig);
#ifdef SIGRTMIN
  // The C library settles the range of real-time signals at run time, so they are added in a loop
  // and not in the list above.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

}  // namespace

std::optional<FileStatus> StatusOf(const FileSystem& files, const std::string& name, int* err) {
  struct stat st {};
  if (name.empty() || ::fstatat(files.dir_fd(), name.c_str(), &st, 0) != 0) {
    // For an empty name fstatat was never called and errno would be a leftover, so ENOENT is given
    // in its place.
    Fail(err, name.empty() ? ENOENT : errno);
    return std::nullopt;
  }
  return StatusFrom(st);
}

bool SetPermissions(const FileSystem& files, const std::string& name, fs::perms permissions, int* err) {
  // The mask keeps the twelve mode bits, so perms::unknown (0xFFFF) cannot pass higher bits on.
  // The umask plays no part in chmod.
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
  // Flags of 0 create the attribute or replace it, whichever applies.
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

std::optional<std::tm> LocalTimeOf(std::int64_t seconds) {
  // Runs tzset once, at the first call, even when several threads arrive together. It is needed
  // because POSIX does not require localtime_r to set up the zone itself.
  static const bool zone_read = (::tzset(), true);
  (void)zone_read;
  const auto t = static_cast<time_t>(seconds);
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return tm;
}

std::string MountTypeOf(std::uint64_t device) {
  // Each line: id, parent, major:minor, root, mount point, options,
  // optional fields, "-", the type, the source, the super options.
  std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
  // An unreadable table gives the same empty string as a device with no mount.
  if (table == nullptr) return {};
  const std::string wanted =
      std::to_string(major(static_cast<dev_t>(device))) + ":" + std::to_string(minor(static_cast<dev_t>(device)));
  std::string type;
  char* line = nullptr;
  std::size_t cap = 0;
  while (::getline(&line, &cap, table) > 0) {
    const std::string_view l(line);
    const std::size_t a = l.find(' ');
    // Finds the third field by its spaces. In "36 35 8:1 / /mnt rw - ext4 /dev/sda1 rw" they are
    // at 2, 5 and 9, and "8:1" lies between the last two. A missing space carries npos through to
    // c, which is tested before substr uses b.
    const std::size_t b = a == std::string_view::npos ? a : l.find(' ', a + 1);
    const std::size_t c = b == std::string_view::npos ? b : l.find(' ', b + 1);
    if (c == std::string_view::npos || l.substr(b + 1, c - b - 1) != wanted) continue;
    // The number of optional fields varies, so the type is found by the separator and not by
    // counting. A space within a path is written as \040 in this table and cannot look like one.
    const std::size_t dash = l.find(" - ");
    if (dash == std::string_view::npos) continue;
    const std::size_t start = dash + 3;
    const std::size_t end = l.find(' ', start);
    type = std::string(l.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    break;
  }
  // getline allocates the one buffer and grows it as needed, so it is freed once, after the loop;
  // it may still be null if nothing was read.
  std::free(line);
  std::fclose(table);
  return type;
}

struct EndingSignalsWait::Mask {
  sigset_t set;
};

// Adds to the signals already blocked and keeps the mask as it was. On Linux the mask belongs to
// the calling thread, so the object should end on the thread that made it.
EndingSignalsWait::EndingSignalsWait() : old_(new Mask) {
  const sigset_t hold = EndingSignals();
  ::sigprocmask(SIG_BLOCK, &hold, &old_->set);
}

// Restores the whole old mask instead of unblocking the set, so a signal blocked before stays
// blocked, and an inner object does not release what an outer one holds.
EndingSignalsWait::~EndingSignalsWait() { ::sigprocmask(SIG_SETMASK, &old_->set, nullptr); }

std::unique_ptr<MetadataFile> MetadataFile::Open(const FileSystem& files, const std::string& name, int* err) {
  // Clears err first, so that a caller sees 0 after success.
  Fail(err, 0);
  if (name.empty()) {
    Fail(err, ENOENT);
    return nullptr;
  }
  // Only regular files, the name itself: a link, device or FIFO is not
  // opened at all (opening a device can act on it).
  struct stat before {};
  if (::fstatat(files.dir_fd(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail(err, errno);
    return nullptr;
  }
  if (!S_ISREG(before.st_mode)) {
    Fail(err, S_ISDIR(before.st_mode) ? EISDIR : kNotRegularFile);
    return nullptr;
  }
  // Should the name change in between: no link followed, no wait on a FIFO,
  // no terminal taken, and the descriptor's own file checked.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::openat(files.dir_fd(), name.c_str(), kFlags);
  if (fd < 0) {
    // With O_NOFOLLOW a symbolic link as the last part of the name fails with ELOOP, so a link put
    // there since the first check is reported like one found by it.
    Fail(err, errno == ELOOP ? kNotRegularFile : errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(err, S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : kNotRegularFile);
    ::close(fd);
    return nullptr;
  }
  // The status comes from the descriptor, not from the earlier look at the name, so it describes
  // the file really opened. The constructor is private, which is why make_unique cannot be used.
  return std::unique_ptr<MetadataFile>(new MetadataFile(fd, StatusFrom(st)));
}

// Drops the result of the close; a caller who needs that errno must call Close first.
MetadataFile::~MetadataFile() { Close(); }

int MetadataFile::Close() {
  if (fd_ < 0) return 0;
  int e = ::close(fd_) == 0 ? 0 : errno;
  // Forgotten even when close fails: Linux has released the number by then, and closing it again
  // could hit a file opened since.
  fd_ = -1;
  return e;
}

// Asks the system anew, unlike opened(), so changes made since the open show.
std::optional<FileStatus> MetadataFile::Status(int* err) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  return StatusFrom(st);
}

std::optional<VolumeType> MetadataFile::Volume(int* err) const {
  struct statfs sf {};
  if (::fstatfs(fd_, &sf) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  // Going through unsigned long avoids sign extension where the type field is a signed 32-bit one:
  // 0xFF534D42 stays that and still equals kCifs.
  return VolumeType{static_cast<std::uint64_t>(static_cast<unsigned long>(sf.f_type)), MountTypeOf(opened_.device)};
}

std::optional<std::uint64_t> MetadataFile::Size(int* err) const {
  const std::optional<FileStatus> st = Status(err);
  if (!st) return std::nullopt;
  return st->size;
}

std::optional<FileTime> MetadataFile::ModificationTime(int* err) const {
  const std::optional<FileStatus> st = Status(err);
  if (!st) return std::nullopt;
  // Rounds down, so half a second before 1970 is -1 and not 0.
  return std::chrono::floor<std::chrono::seconds>(st->modification_time);
}

bool MetadataFile::SetModificationTime(FileTime time, int* err) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time.time_since_epoch().count()), 0}};
  if (::futimens(fd_, times) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

bool MetadataFile::SetTimes(FileInstant access, FileInstant modification, int* err) {
  const struct timespec times[2] = {TimespecOf(access), TimespecOf(modification)};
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

bool MetadataFile::SetExtendedAttribute(const std::string& attribute, std::string_view value, int* err) {
  if (::fsetxattr(fd_, attribute.c_str(), value.data(), value.size(), 0) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

bool MetadataFile::RemoveExtendedAttribute(const std::string& attribute, int* err) {
  if (::fremovexattr(fd_, attribute.c_str()) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

bool MetadataFile::SetPermissions(fs::perms permissions, int* err) {
  if (::fchmod(fd_, static_cast<mode_t>(permissions & fs::perms::mask)) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

std::optional<std::uint32_t> MetadataFile::GetFatAttributes(int* err) const {
  std::uint32_t attributes = 0;
  if (::ioctl(fd_, kFatGetAttributes, &attributes) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  return attributes;
}

bool MetadataFile::SetFatAttributes(std::uint32_t attributes, int* err) {
  if (::ioctl(fd_, kFatSetAttributes, &attributes) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

}  // namespace kestryn
