#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/files.h"

namespace kestryn {

// The DOS attribute bits of a file.
namespace dos_attr {
inline constexpr std::uint16_t kNormal = 0x00;
inline constexpr std::uint16_t kReadOnly = 0x01;
inline constexpr std::uint16_t kHidden = 0x02;
inline constexpr std::uint16_t kSystem = 0x04;
inline constexpr std::uint16_t kVolumeLabel = 0x08;
inline constexpr std::uint16_t kDirectory = 0x10;
inline constexpr std::uint16_t kArchive = 0x20;
// The bits kept in the extended attribute (read-only is the write permission).
inline constexpr std::uint16_t kStored = kReadOnly | kHidden | kSystem | kArchive;
// The word a "system file" action writes: read-only, hidden and system.
inline constexpr std::uint16_t kSystemFile = kReadOnly | kHidden | kSystem;
}  // namespace dos_attr

// The extended attribute other DOS-compatible software on Linux keeps the
// attribute word in.
inline constexpr char kDosAttribName[] = "user.DOSATTRIB";

// The attribute word held by a user.DOSATTRIB value: the text form ("0x27",
// with or without a trailing NUL) or the binary blob of file servers
// (versions 1 to 5). Nothing when the value is neither.
std::optional<std::uint16_t> ParseDosAttrib(std::string_view value);
// The text form written: "0x" and lower-case hex digits, no NUL ("0x0" too).
std::string FormatDosAttrib(std::uint16_t word);
// The value that stores word in place of old (the value the file has, if
// any). A file server's blob keeps its version and every byte but those of
// its attribute word: the word replaced, marked valid where the version has
// the flag, and the text before the blob, where it holds a word, given the
// new one (as many digits as before where they suffice, so nothing moves).
// Any other old value, or none, gives the text form.
std::string UpdateDosAttrib(std::optional<std::string_view> old, std::uint16_t word);

// DOS date word (bits 15-9 year - 1980, 8-5 month, 4-0 day) and time word
// (bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2).
struct DosStamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  bool operator==(const DosStamp&) const = default;
};

class AttributeFile;

// Opens a named file to make sure it exists and to work on its date and
// size: read and write where allowed, else read only. Regular files only: a
// directory is refused (EISDIR), anything else is not found (ENOENT) and is
// not even opened. Null when the name cannot be opened.
std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem& files, const std::string& name, int* err = nullptr);

// A file opened by OpenExistingFile.
class AttributeFile {
 public:
  ~AttributeFile();
  AttributeFile(const AttributeFile&) = delete;
  AttributeFile& operator=(const AttributeFile&) = delete;

  bool writable() const { return writable_; }
  // The length in bytes, found by moving the file position to the end and back.
  std::optional<std::uint64_t> Size(int* err = nullptr) const;
  // The modification time in local time as DOS words; a year before 1980
  // reads as 1980-01-01, one after 2107 as 2107-12-31 23:59:58.
  std::optional<DosStamp> Stamp(int* err = nullptr) const;
  // Sets the modification time from DOS words, in local time. Month and day
  // 0 (the zero date DOS lists as 00-00-80) count as 1.
  bool SetStamp(DosStamp stamp, int* err = nullptr);
  // The attribute word of the open file (see GetDosAttributes).
  std::optional<std::uint16_t> Attributes(int* err = nullptr) const;
  // 0 or the errno of the close.
  int Close();

 private:
  friend std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem&, const std::string&, int*);
  AttributeFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
  int fd_;
  bool writable_;
};

// The attribute word of a named file: directory from the file type,
// read-only when no write bit is set, hidden, system and archive from
// user.DOSATTRIB; a regular file without that attribute is archive.
std::optional<std::uint16_t> GetDosAttributes(const FileSystem& files, const std::string& name, int* err = nullptr);

// Replaces a named regular file's attribute word whole (anything else:
// EISDIR or ENOENT, unchanged). Read-only removes every
// write bit, its absence gives the owner's write bit back (group and other as
// the umask allows); hidden, system, archive and read-only go into
// user.DOSATTRIB (UpdateDosAttrib: a server's blob keeps its other fields).
// The steps are ordered so that an ordinary owner can take
// them. Volume label and directory bits are refused. False, with *err, when
// any step failed (for instance a file system without user attributes, where
// read-only still takes effect).
bool SetAttributeWord(const FileSystem& files, const std::string& name, std::uint16_t word, int* err = nullptr);

// Sets the file's date to the zero date (listed as 00-00-80): 1980-01-01,
// time 00:00:00, local time.
bool ZeroFileDate(AttributeFile& file, int* err = nullptr);

// Closes the file, if it is open, and lets it go; 0 or the errno of the close.
int CloseCheckedFile(std::unique_ptr<AttributeFile>& file);

}  // namespace kestryn
