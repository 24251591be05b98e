#pragma once

// DOS attribute words and date words as values: how a word is kept in the
// user.DOSATTRIB extended attribute, and how a file's time reads as DOS's
// date and time words. No file is touched here (dos_files.h does that).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// Where a value holds bytes after its text that are no file server's blob
// of a known version: the version its header names (0 when it has none).
// Such a value is another program's record, never replaced. Nothing for a
// text or a known blob.
std::optional<unsigned> UnknownDosAttribVersion(std::string_view value);
// The value that stores word in place of old (the value the file has, if
// any). A file server's blob keeps its version and every byte but those of
// its attribute word: the word replaced, marked valid where the version has
// the flag, and the text before the blob, where it holds a word, given the
// new one (as many digits as before where they suffice, so nothing moves).
// A text stays a text, its trailing NUL kept where it had one. Any other
// old value, or none, gives the text form; nothing for a value of an
// unknown binary form (UnknownDosAttribVersion), which stays as it is.
std::optional<std::string> UpdateDosAttrib(std::optional<std::string_view> old, std::uint16_t word);

// DOS date word (bits 15-9 year - 1980, 8-5 month, 4-0 day) and time word
// (bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2).
struct DosStamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  bool operator==(const DosStamp&) const = default;
};

// A time in local time as DOS words; a year before 1980 reads as
// 1980-01-01, one after 2107 as 2107-12-31 23:59:58. Nothing when the time
// has no local time.
std::optional<DosStamp> DosStampOf(std::chrono::sys_seconds time);
// The time DOS words stand for, in local time. Month and day 0 (the zero
// date DOS lists as 00-00-80) count as 1.
std::chrono::sys_seconds TimeOfDosStamp(DosStamp stamp);

}  // namespace kestryn
