#include "platform/posix/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace kestryn {
namespace {

constexpr std::uint16_t kFromXattr = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kArchive;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" and one to eight hex digits.
std::optional<std::uint16_t> ParseHexText(std::string_view text) {
  if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return std::nullopt;
  }
  std::uint32_t v = 0;
  for (char c : text.substr(2)) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return static_cast<std::uint16_t>(v & 0xFFFF);
}

std::uint32_t Le16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t Le32(std::string_view b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// Where a file server's blob keeps what it says: the hex string with its
// NUL, aligned to 2 the version (16 bits) and the union's level (16 bits,
// the same number), aligned to 4 the version's record. Version 1 starts with
// the attribute word, versions 2 to 5 with a flags word and then the
// attribute word; for 3 to 5 bit 0 of the flags says whether the word is
// valid. Everything after the word (sizes, times) is the record's own.
struct BlobLayout {
  std::size_t text_end;  // the NUL after the text
  std::size_t version_at;
  std::size_t record_at;
  std::uint32_t version;
  std::size_t word_at;  // 32 bits, little-endian
  bool has_valid_flag() const { return version >= 3; }
};

std::size_t RecordAt(std::size_t version_at) { return (version_at + 4 + 3) & ~std::size_t{3}; }
std::size_t WordAt(std::uint32_t version, std::size_t record_at) { return version == 1 ? record_at : record_at + 4; }

// The blob after the text whose NUL is at text_end; nothing when the bytes
// are no blob of a known version.
std::optional<BlobLayout> FindBlob(std::string_view b, std::size_t text_end) {
  const std::size_t at = (text_end + 2) & ~std::size_t{1};
  if (at + 4 > b.size()) return std::nullopt;
  const std::uint32_t version = Le16(b, at);
  if (Le16(b, at + 2) != version || version < 1 || version > 5) return std::nullopt;
  const std::size_t rec = RecordAt(at);
  const std::size_t word_at = WordAt(version, rec);
  if (word_at + 4 > b.size()) return std::nullopt;
  return BlobLayout{text_end, at, rec, version, word_at};
}

std::optional<std::uint16_t> ParseBlob(std::string_view b, std::size_t text_end) {
  const std::optional<BlobLayout> blob = FindBlob(b, text_end);
  if (!blob) return std::nullopt;
  if (blob->has_valid_flag() && (Le32(b, blob->record_at) & 1) == 0) return std::nullopt;
  return static_cast<std::uint16_t>(Le32(b, blob->word_at) & 0xFFFF);
}

// The hex text for word in the place of old: its "0x" or "0X" kept, and as
// many digits as old had where the word fits in them, so that what follows
// the text stays where it was.
std::string HexTextLike(std::string_view old, std::uint16_t word) {
  std::string digits = FormatDosAttrib(word).substr(2);
  const std::size_t old_digits = old.size() - 2;
  if (digits.size() < old_digits) digits.insert(0, old_digits - digits.size(), '0');
  return std::string(old.substr(0, 2)) + digits;
}

// A name relative to the file system's directory, as a path the by-name
// calls without an *at() form can use.
std::string PathOf(const FileSystem& files, const std::string& name) {
  if (files.dir_fd() == AT_FDCWD || (!name.empty() && name[0] == '/')) return name;
  return "/proc/self/fd/" + std::to_string(files.dir_fd()) + "/" + name;
}

// The raw user.DOSATTRIB value through getxattr or fgetxattr; nothing when
// absent or unreadable.
template <typename Get>
std::optional<std::string> ReadXattr(Get get) {
  std::string buf(256, '\0');
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = get(buf.data(), buf.size());
    if (n >= 0) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    if (errno != ERANGE) return std::nullopt;
    ssize_t need = get(nullptr, 0);
    if (need < 0) return std::nullopt;
    buf.assign(static_cast<std::size_t>(need) + 1, '\0');
  }
  return std::nullopt;
}

std::uint16_t WordOf(const struct stat& st, const std::optional<std::string>& xattr) {
  unsigned word = 0;
  if (S_ISDIR(st.st_mode)) word |= dos_attr::kDirectory;
  if ((st.st_mode & 0222) == 0) word |= dos_attr::kReadOnly;
  std::optional<std::uint16_t> stored;
  if (xattr) stored = ParseDosAttrib(*xattr);
  if (stored)
    word |= *stored & kFromXattr;
  else if (S_ISREG(st.st_mode))
    word |= dos_attr::kArchive;
  return static_cast<std::uint16_t>(word);
}

mode_t CurrentUmask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

void Fail(int* err, int e) {
  if (err) *err = e;
}

}  // namespace

std::optional<std::uint16_t> ParseDosAttrib(std::string_view value) {
  std::size_t nul = value.find('\0');
  std::optional<std::uint16_t> text = ParseHexText(value.substr(0, nul));
  if (nul == std::string_view::npos || nul + 1 == value.size()) return text;
  std::optional<std::uint16_t> blob = ParseBlob(value, nul);
  // Versions up to 3 carry the word in both places; the text needs no
  // alignment, so it is trusted first.
  if (text) return text;
  return blob;
}

std::string FormatDosAttrib(std::uint16_t word) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[word & 0xF]);
    word = static_cast<std::uint16_t>(word >> 4);
  } while (word != 0);
  return "0x" + hex;
}

std::string UpdateDosAttrib(std::optional<std::string_view> old, std::uint16_t word) {
  if (!old) return FormatDosAttrib(word);
  const std::size_t nul = old->find('\0');
  const std::optional<BlobLayout> blob = nul == std::string_view::npos ? std::nullopt : FindBlob(*old, nul);
  if (!blob) return FormatDosAttrib(word);

  // The text is read before the blob: where it holds a word, it gets the new
  // one; text that holds none is kept as it is.
  const std::string_view old_text = old->substr(0, nul);
  const std::string text = ParseHexText(old_text) ? HexTextLike(old_text, word) : std::string(old_text);
  std::string value;
  std::size_t record_at = blob->record_at;
  if (text.size() == old_text.size()) {
    value.assign(*old);
    value.replace(0, text.size(), text);
  } else {
    // A longer text moves the blob: version and level, and the record from
    // its start to the end, each at its alignment again.
    value = text;
    value.push_back('\0');
    while (value.size() % 2) value.push_back('\0');
    const std::size_t version_at = value.size();
    value.append(old->substr(blob->version_at, 4));
    record_at = RecordAt(version_at);
    value.resize(record_at, '\0');
    value.append(old->substr(blob->record_at));
  }
  PutLe32(value, WordAt(blob->version, record_at), word);
  if (blob->has_valid_flag()) PutLe32(value, record_at, Le32(value, record_at) | 1);
  return value;
}

std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem& files, const std::string& name, int* err) {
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
  return std::unique_ptr<AttributeFile>(new AttributeFile(fd, writable));
}

AttributeFile::~AttributeFile() { Close(); }

int AttributeFile::Close() {
  if (fd_ < 0) return 0;
  int e = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return e;
}

std::optional<std::uint64_t> AttributeFile::Size(int* err) const {
  off_t here = ::lseek(fd_, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(fd_, 0, SEEK_END);
  if (end < 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  ::lseek(fd_, here, SEEK_SET);
  return static_cast<std::uint64_t>(end);
}

std::optional<DosStamp> AttributeFile::Stamp(int* err) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  std::time_t t = st.st_mtim.tv_sec;
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) {
    Fail(err, EOVERFLOW);
    return std::nullopt;
  }
  int year = tm.tm_year + 1900;
  if (year < 1980) return DosStamp{(0 << 9) | (1 << 5) | 1, 0};
  if (year > 2107) return DosStamp{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  auto date = static_cast<std::uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  auto time = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return DosStamp{date, time};
}

bool AttributeFile::SetStamp(DosStamp stamp, int* err) {
  std::tm tm{};
  tm.tm_year = 80 + (stamp.date >> 9);
  int month = (stamp.date >> 5) & 0xF;
  int day = stamp.date & 0x1F;
  tm.tm_mon = (month == 0 ? 1 : month) - 1;
  tm.tm_mday = day == 0 ? 1 : day;
  tm.tm_hour = stamp.time >> 11;
  tm.tm_min = (stamp.time >> 5) & 0x3F;
  tm.tm_sec = (stamp.time & 0x1F) * 2;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
  if (::futimens(fd_, times) != 0) {
    Fail(err, errno);
    return false;
  }
  return true;
}

std::optional<std::uint16_t> AttributeFile::Attributes(int* err) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    Fail(err, errno);
    return std::nullopt;
  }
  int fd = fd_;
  return WordOf(st, ReadXattr([fd](char* buf, std::size_t n) { return ::fgetxattr(fd, kDosAttribName, buf, n); }));
}

std::optional<std::uint16_t> GetDosAttributes(const FileSystem& files, const std::string& name, int* err) {
  struct stat st {};
  if (name.empty() || ::fstatat(files.dir_fd(), name.c_str(), &st, 0) != 0) {
    Fail(err, name.empty() ? ENOENT : errno);
    return std::nullopt;
  }
  std::string path = PathOf(files, name);
  return WordOf(
      st, ReadXattr([&path](char* buf, std::size_t n) { return ::getxattr(path.c_str(), kDosAttribName, buf, n); }));
}

bool SetAttributeWord(const FileSystem& files, const std::string& name, std::uint16_t word, int* err) {
  Fail(err, 0);
  struct stat st {};
  if (name.empty() || ::fstatat(files.dir_fd(), name.c_str(), &st, 0) != 0) {
    Fail(err, name.empty() ? ENOENT : errno);
    return false;
  }
  // The attributes of regular files only: a device node or FIFO keeps its
  // mode (it is not found), whoever asks.
  if (!S_ISREG(st.st_mode)) {
    Fail(err, S_ISDIR(st.st_mode) ? EISDIR : ENOENT);
    return false;
  }
  if (word & (dos_attr::kVolumeLabel | dos_attr::kDirectory)) {
    Fail(err, EACCES);
    return false;
  }
  int first_error = 0;
  auto note = [&first_error](int e) {
    if (first_error == 0) first_error = e;
  };
  auto chmod_to = [&](mode_t m) {
    if (::fchmodat(files.dir_fd(), name.c_str(), m, 0) != 0) {
      note(errno);
      return false;
    }
    return true;
  };

  const bool read_only = (word & dos_attr::kReadOnly) != 0;
  mode_t mode = st.st_mode & 07777;
  mode_t target = mode;
  if (read_only)
    target = mode & ~mode_t{0222};
  else if ((mode & 0200) == 0)
    target = mode | 0200 | (0022 & ~CurrentUmask());

  // The kernel refuses user attributes on a file its owner cannot write:
  // write permission comes first, for good or for the attribute's sake.
  if ((mode & 0200) == 0) {
    mode_t writable = read_only ? (mode | 0200) : target;
    if (chmod_to(writable)) mode = writable;
  }
  std::string path = PathOf(files, name);
  // A file server's blob keeps its other fields (creation time and the
  // like): only its attribute word changes.
  const std::optional<std::string> old =
      ReadXattr([&path](char* buf, std::size_t n) { return ::getxattr(path.c_str(), kDosAttribName, buf, n); });
  const std::string value =
      UpdateDosAttrib(old ? std::optional<std::string_view>(*old) : std::nullopt, word & dos_attr::kStored);
  if (::setxattr(path.c_str(), kDosAttribName, value.data(), value.size(), 0) != 0) note(errno);
  // Taking write permission away is the last step.
  if (mode != target) chmod_to(target);

  Fail(err, first_error);
  return first_error == 0;
}

bool ZeroFileDate(AttributeFile& file, int* err) { return file.SetStamp(DosStamp{0, 0}, err); }

int CloseCheckedFile(std::unique_ptr<AttributeFile>& file) {
  if (!file) return 0;
  int e = file->Close();
  file.reset();
  return e;
}

}  // namespace kestryn
