#pragma once

// The file tools' DOS file operations: open a named file to make sure it
// exists, replace its attribute word, reset its date, report on it, close
// it. The attribute word lives on a Linux file as its write permission (the
// read-only bit) and user.DOSATTRIB (the rest); dos_attributes.h holds the
// values, platform/posix/file_metadata.h the system's side.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "filetools/dos_attributes.h"
#include "platform/posix/file_metadata.h"

namespace kestryn {

class FileSystem;

class InOut;

class AttributeFile;

// Opens a named file to make sure it exists and to work on its date and
// size: read and write where allowed, else read only. Regular files only: a
// directory is refused (EISDIR), anything else is not found (ENOENT) and is
// not even opened. Null when the name cannot be opened.
std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem& files, const std::string& name, int* err = nullptr);

// A file opened by OpenExistingFile.
class AttributeFile {
 public:
  bool writable() const { return file_->writable(); }
  // The length in bytes, found by moving the file position to the end and back.
  std::optional<std::uint64_t> Size(int* err = nullptr) const { return file_->Size(err); }
  // The modification time in local time as DOS words (DosStampOf).
  std::optional<DosStamp> Stamp(int* err = nullptr) const;
  // Sets the modification time from DOS words, in local time (TimeOfDosStamp).
  bool SetStamp(DosStamp stamp, int* err = nullptr) { return file_->SetModificationTime(TimeOfDosStamp(stamp), err); }
  // The attribute word of the open file (see GetDosAttributes).
  std::optional<std::uint16_t> Attributes(int* err = nullptr) const;
  // 0 or the errno of the close.
  int Close() { return file_->Close(); }

 private:
  friend std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem&, const std::string&, int*);
  explicit AttributeFile(std::unique_ptr<MetadataFile> file) : file_(std::move(file)) {}
  std::unique_ptr<MetadataFile> file_;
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

// The four report lines on an open file: year, size, attribute number and
// the attribute's text, the last without a line end.
void ShowFileInfo(InOut& io, const std::string& name, AttributeFile& file);

// The Info text chosen by a whole attribute word.
std::string_view AttributeText(std::uint16_t word);

}  // namespace kestryn
