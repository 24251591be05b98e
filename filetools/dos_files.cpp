#include "filetools/dos_files.h"
#include "platform/console/in_out.h"
#include "platform/posix/files.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

namespace kestryn {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kFromXattr = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kArchive;
constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

void Fail(int* err, int e) {
  if (err) *err = e;
}

std::uint16_t WordOf(const FileStatus& st, const std::optional<std::string>& xattr) {
  unsigned word = 0;
  if (st.type == fs::file_type::directory) word |= dos_attr::kDirectory;
  if ((st.permissions & kAnyWrite) == fs::perms::none) word |= dos_attr::kReadOnly;
  std::optional<std::uint16_t> stored;
  if (xattr) stored = ParseDosAttrib(*xattr);
  if (stored)
    word |= *stored & kFromXattr;
  else if (st.type == fs::file_type::regular)
    word |= dos_attr::kArchive;
  return static_cast<std::uint16_t>(word);
}

constexpr std::array<std::pair<std::uint16_t, std::string_view>, 12> kAttributeTexts{{
    {0x00, "This file is a normal file."},
    {0x01, "This file is a read-only file."},
    {0x02, "This file is a hidden file."},
    {0x04, "This file is a system file."},
    {0x07, " This file is read-only & hidden"},
    {0x08, " This is a volume label - not a file."},
    {0x10, " This is a directory - not a file."},
    {0x20, "This is a normal, archived file."},
    {0x21, "file is read-only, archived file"},
    {0x22, "This is a hidden, archived file."},
    {0x24, "File is a system, archived file."},
    {0x27, "File is system file."},
}};
constexpr std::string_view kInvalidEntry = " Invalid entry returned..";

constexpr unsigned kDosFirstYear = 1980;

// A number right-aligned in width columns; a longer one takes more.
std::string RightAligned(std::uint64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::string FourHexDigits(std::uint16_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(4, '0');
  for (int i = 3; i >= 0; --i, word = static_cast<std::uint16_t>(word >> 4)) hex[i] = kDigits[word & 0xF];
  return hex;
}

}  // namespace

std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem& files, const std::string& name, int* err) {
  std::unique_ptr<MetadataFile> file = MetadataFile::Open(files, name, err);
  if (!file) return nullptr;
  return std::unique_ptr<AttributeFile>(new AttributeFile(std::move(file)));
}

std::optional<DosStamp> AttributeFile::Stamp(int* err) const {
  const std::optional<FileTime> time = file_->ModificationTime(err);
  if (!time) return std::nullopt;
  const std::optional<DosStamp> stamp = DosStampOf(*time);
  if (!stamp) Fail(err, EOVERFLOW);
  return stamp;
}

std::optional<std::uint16_t> AttributeFile::Attributes(int* err) const {
  const std::optional<FileStatus> st = file_->Status(err);
  if (!st) return std::nullopt;
  return WordOf(*st, file_->GetExtendedAttribute(kDosAttribName));
}

std::optional<std::uint16_t> GetDosAttributes(const FileSystem& files, const std::string& name, int* err) {
  const std::optional<FileStatus> st = StatusOf(files, name, err);
  if (!st) return std::nullopt;
  return WordOf(*st, GetExtendedAttribute(files, name, kDosAttribName));
}

bool SetAttributeWord(const FileSystem& files, const std::string& name, std::uint16_t word, int* err) {
  Fail(err, 0);
  int status_err = 0;
  const std::optional<FileStatus> st = StatusOf(files, name, &status_err);
  if (!st) {
    Fail(err, status_err);
    return false;
  }
  // The attributes of regular files only: a device node or FIFO keeps its
  // mode (it is not found), whoever asks.
  if (st->type != fs::file_type::regular) {
    Fail(err, st->type == fs::file_type::directory ? EISDIR : ENOENT);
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
  auto chmod_to = [&](fs::perms p) {
    int e = 0;
    if (!SetPermissions(files, name, p, &e)) {
      note(e);
      return false;
    }
    return true;
  };

  const bool read_only = (word & dos_attr::kReadOnly) != 0;
  constexpr fs::perms kOwnerWrite = fs::perms::owner_write;
  fs::perms mode = st->permissions;
  fs::perms target = mode;
  if (read_only)
    target = mode & ~kAnyWrite;
  else if ((mode & kOwnerWrite) == fs::perms::none)
    target = mode | kOwnerWrite | ((fs::perms::group_write | fs::perms::others_write) & ~FileCreationMask());

  // The kernel refuses user attributes on a file its owner cannot write:
  // write permission comes first, for good or for the attribute's sake.
  if ((mode & kOwnerWrite) == fs::perms::none) {
    const fs::perms writable = read_only ? (mode | kOwnerWrite) : target;
    if (chmod_to(writable)) mode = writable;
  }
  // A file server's blob keeps its other fields (creation time and the
  // like): only its attribute word changes.
  const std::optional<std::string> old = GetExtendedAttribute(files, name, kDosAttribName);
  const std::string value =
      UpdateDosAttrib(old ? std::optional<std::string_view>(*old) : std::nullopt, word & dos_attr::kStored);
  if (int e = 0; !SetExtendedAttribute(files, name, kDosAttribName, value, &e)) note(e);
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

std::string_view AttributeText(std::uint16_t word) {
  for (const auto& [value, text] : kAttributeTexts) {
    if (value == word) return text;
  }
  return kInvalidEntry;
}

void ShowFileInfo(InOut& io, const std::string& name, AttributeFile& file) {
  const DosStamp stamp = file.Stamp().value_or(DosStamp{});
  const std::uint64_t size = file.Size().value_or(0);
  // The name names the open file; should it have gone since, the open file
  // still answers.
  const std::optional<std::uint16_t> by_name = GetDosAttributes(io.files(), name);
  const std::uint16_t word = by_name ? *by_name : file.Attributes().value_or(0);
  io.WriteString("Year of the file ->");
  io.WriteString(RightAligned(kDosFirstYear + (stamp.date >> 9), 10));
  io.WriteLn();
  io.WriteString("The file's size is ->");
  io.WriteString(RightAligned(size, 6));
  io.WriteLn();
  io.WriteString("The attribute number of file ->");
  io.WriteString(FourHexDigits(word));
  io.WriteLn();
  io.WriteString(AttributeText(word));
}

}  // namespace kestryn
