#pragma once

// The file tools' DOS file operations: open a named file to make sure it
// exists, replace its attribute word, reset its date, report on it, close
// it. Each works on the one open descriptor of the file, so what was looked
// at is what is changed; where the word lives on each kind of file system
// is attribute_store.h's, dos_attributes.h holds the values,
// platform/posix/file_metadata.h the system's side.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "filetools/attribute_store.h"
#include "filetools/dos_attributes.h"
#include "platform/posix/file_metadata.h"

namespace kestryn {

class FileSystem;

class InOut;

class AttributeFile;

// Opens a named file to make sure it exists and to work on it, read only
// (nothing it changes needs more). The name itself must be a regular file:
// a directory is refused with EISDIR, a symbolic link, device, FIFO or
// socket with kNotRegularFile ("not a regular file"), none of them opened.
// Null when the name cannot be opened.
std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem& files, const std::string& name, int* err = nullptr);

// An open file, its status as seen when it was opened (or last Refresh).
class AttributeFile {
 public:
  AttributeFile(std::unique_ptr<MetadataCalls> calls, const FileStatus& status)
      : calls_(std::move(calls)), status_(status) {}
  // Over any MetadataCalls (a test's double); its status is read at once.
  explicit AttributeFile(std::unique_ptr<MetadataCalls> calls);

  const FileStatus& status() const { return status_; }
  // Reads the status again (after a wait for the user).
  bool Refresh(int* err = nullptr);
  std::uint64_t Size() const { return status_.size; }
  // The modification time in local time as DOS words (DosStampOf).
  std::optional<DosStamp> Stamp(int* err = nullptr) const;
  // The attribute word (ReadAttributeWord), and what kept part of it
  // from being read.
  AttributeReading Read() const { return ReadAttributeWord(*calls_, status_); }
  std::optional<std::uint16_t> Attributes(int* err = nullptr) const;
  // WriteAttributeWord and SetFileStamp on this file; the status becomes
  // the one read back.
  AttributeProblem SetWord(std::uint16_t word);
  AttributeProblem SetStamp(DosStamp stamp);
  // 0 or the errno of the close.
  int Close();

 private:
  std::unique_ptr<MetadataCalls> calls_;
  FileStatus status_;
};

// The attribute word of a named file (EISDIR: 0x10 for a directory).
std::optional<std::uint16_t> GetDosAttributes(const FileSystem& files, const std::string& name, int* err = nullptr);

// Replaces an open file's attribute word whole (see WriteAttributeWord):
// read-only removes every write bit, its absence gives the owner's write
// bit back (group and other as the umask allows); where the word goes
// depends on the file system. False, with the problem, when the change
// failed or did not take effect.
bool SetAttributeWord(AttributeFile& file, std::uint16_t word, AttributeProblem* problem = nullptr);
// The same on a named file, opened for it; err gets the errno, or EIO for
// a problem of another kind.
bool SetAttributeWord(const FileSystem& files, const std::string& name, std::uint16_t word, int* err = nullptr);

// Sets the file's date to the zero date (listed as 00-00-80): 1980-01-01,
// time 00:00:00, local time; the access time stays.
bool ZeroFileDate(AttributeFile& file, AttributeProblem* problem = nullptr);

// Closes the file, if it is open, and lets it go; 0 or the errno of the close.
int CloseCheckedFile(std::unique_ptr<AttributeFile>& file);

// The four report lines on an open file: year, size, attribute number and
// the attribute's text, the last without a line end. Where the word cannot
// be read, the first two only; gives why, for the command line to say.
AttributeProblem ShowFileInfo(InOut& io, const std::string& name, AttributeFile& file);

// The Info text chosen by a whole attribute word.
std::string_view AttributeText(std::uint16_t word);

}  // namespace kestryn
