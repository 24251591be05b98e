#pragma once

// What the file system keeps about a file beside its bytes: its kind, its
// permission bits, its modification time and its extended attributes. Names
// are relative to a FileSystem, as the user typed them; symbolic links are
// followed. Each call gives its errno through err when it fails.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/files.h"

namespace kestryn {

struct FileStatus {
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::filesystem::perms permissions = std::filesystem::perms::none;  // the mode's low twelve bits
};

// A modification time, to the second.
using FileTime = std::chrono::sys_seconds;

// The file a name leads to.
std::optional<FileStatus> StatusOf(const FileSystem& files, const std::string& name, int* err = nullptr);
// Replaces the permission bits of the file a name leads to.
bool SetPermissions(const FileSystem& files, const std::string& name, std::filesystem::perms permissions,
                    int* err = nullptr);

// An extended attribute of the file a name leads to, as raw bytes. Nothing,
// with ENODATA, when the file has none of that name.
std::optional<std::string> GetExtendedAttribute(const FileSystem& files, const std::string& name,
                                                const std::string& attribute, int* err = nullptr);
bool SetExtendedAttribute(const FileSystem& files, const std::string& name, const std::string& attribute,
                          std::string_view value, int* err = nullptr);
bool RemoveExtendedAttribute(const FileSystem& files, const std::string& name, const std::string& attribute,
                             int* err = nullptr);

// The process's file creation mask (umask), read without changing it.
std::filesystem::perms FileCreationMask();
// Sets the mask; gives the one it replaces.
std::filesystem::perms SetFileCreationMask(std::filesystem::perms mask);

// An existing regular file opened to read and set its metadata.
class MetadataFile {
 public:
  // Read and write where allowed, else read only. Regular files only: a
  // directory is refused (EISDIR), anything else is not found (ENOENT) and
  // is not even opened, so no device acts on an open. Null when the name
  // cannot be opened.
  static std::unique_ptr<MetadataFile> Open(const FileSystem& files, const std::string& name, int* err = nullptr);

  ~MetadataFile();
  MetadataFile(const MetadataFile&) = delete;
  MetadataFile& operator=(const MetadataFile&) = delete;

  bool writable() const { return writable_; }
  std::optional<FileStatus> Status(int* err = nullptr) const;
  // The length in bytes, found by moving the file position to the end and back.
  std::optional<std::uint64_t> Size(int* err = nullptr) const;
  std::optional<FileTime> ModificationTime(int* err = nullptr) const;
  // Sets the modification time (no fraction of a second); the access time
  // stays. A file open read only takes it too, from its owner.
  bool SetModificationTime(FileTime time, int* err = nullptr);
  // As GetExtendedAttribute, of the open file.
  std::optional<std::string> GetExtendedAttribute(const std::string& attribute, int* err = nullptr) const;
  // 0 or the errno of the close; a second close does nothing.
  int Close();

 private:
  MetadataFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
  int fd_;
  bool writable_;
};

}  // namespace kestryn
