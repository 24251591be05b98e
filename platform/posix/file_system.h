#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/file_errors.h"

namespace kestryn {

// The open files are files.h's; what only names files, or passes a
// FileSystem on, needs no more than this header.
class InputFile;
class OutputFile;

// Identity of an open file (device and inode): two names, one file.
struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// The most characters a dialogue takes for a typed name: the system's longest
// path, PATH_MAX, which counts the closing NUL. A name of every length a
// file can have is taken whole; one that reaches the limit is refused by the
// system when it is opened, so no name is ever cut to another file's.
inline constexpr std::size_t kLongestTypedName = PATH_MAX;

// What a name may open for reading: the dialogues read regular files and
// the terminal; the command lines also streams (a FIFO, a pipe such as
// /dev/stdin or <(...), a socket).
enum class InputKinds { kFilesAndTerminals, kAlsoStreams };

// File names as the user typed them, relative to one directory: the current
// directory of the process, or a directory of a test's own.
class FileSystem {
 public:
  FileSystem();                                 // the current directory
  explicit FileSystem(const std::string& dir);  // names relative to dir
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Opens an existing file for reading: a directory is refused (EISDIR), a
  // kind of file that kinds does not take with kNotRegularFile. Nothing
  // blocks in the open but that of a FIFO the command line reads. On
  // failure gives null and sets *err to the reason.
  std::unique_ptr<InputFile> OpenInput(const std::string& name, int* err = nullptr,
                                       InputKinds kinds = InputKinds::kFilesAndTerminals) const;
  // The output file of that name: a regular file (existing or new) as a
  // replacement that keeps the file's owner, permission bits and extended
  // attributes (refused with kOwnerNotKept, kModeNotKept or
  // kAttributesNotKept where one cannot be set); a character device
  // (a terminal, /dev/null) as it is. A name that leads through symbolic
  // links writes the file they lead to. Refused untouched: the file
  // not_this (EBUSY), a read-only file (no write permission at all, EACCES,
  // whoever the user), a file the user may not write, a directory, and any
  // other kind of file (kNotRegularFile).
  std::unique_ptr<OutputFile> CreateOutput(const std::string& name, const InputFile* not_this = nullptr,
                                           int* err = nullptr) const;
  // The identity of the file a name leads to, if there is one.
  std::optional<FileId> Identify(const std::string& name) const;
  // The directory file descriptor names are resolved against (AT_FDCWD or own).
  int dir_fd() const { return dir_fd_; }

 private:
  int dir_fd_;
  bool owned_ = false;
};

}  // namespace kestryn
