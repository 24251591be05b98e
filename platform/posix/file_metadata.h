#pragma once

// What the file system keeps about a file beside its bytes: its kind, its
// permission bits, its times and its extended attributes, and the FAT
// driver's attribute byte. The by-name calls take names relative to a
// FileSystem, as the user typed them, and follow symbolic links; an open
// MetadataFile is what the file tools act on, one descriptor per file. Each
// call gives its errno through err when it fails.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestryn {

class FileSystem;  // passed by reference only

// A time as the file system keeps it, to the nanosecond.
using FileInstant = std::chrono::sys_time<std::chrono::nanoseconds>;
// A modification time, to the second.
using FileTime = std::chrono::sys_seconds;

struct FileStatus {
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::filesystem::perms permissions = std::filesystem::perms::none;  // the mode's low twelve bits
  std::uint64_t device = 0;                                           // the file system's device number
  std::uint64_t size = 0;
  FileInstant access_time{};
  FileInstant modification_time{};
};

// The file system a file is on: fstatfs's type number and the mount's type
// as the mount table names it ("ext4", "vfat", "fuse.fusefat", "fuseblk";
// empty when the table has no mount of that device).
struct VolumeType {
  std::uint64_t magic = 0;
  std::string name;
};

// Type numbers fstatfs gives.
namespace volume_magic {
inline constexpr std::uint64_t kMsdos = 0x4d44;  // vfat and msdos
inline constexpr std::uint64_t kExfat = 0x2011BAB0;
inline constexpr std::uint64_t kNtfs3 = 0x7366746e;
inline constexpr std::uint64_t kNtfsOld = 0x5346544e;
inline constexpr std::uint64_t kCifs = 0xFF534D42;
inline constexpr std::uint64_t kSmb2 = 0xFE534D42;
inline constexpr std::uint64_t kFuse = 0x65735546;
inline constexpr std::uint64_t kTmpfs = 0x01021994;
}  // namespace volume_magic

// The file the name leads to.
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

// A time as the local time's calendar fields (localtime_r: the zone is
// looked up once, not again for every time). Nothing when it has none.
std::optional<std::tm> LocalTimeOf(std::int64_t seconds);

// The mount table's type for a device number ("" when none), read from the
// table each time.
std::string MountTypeOf(std::uint64_t device);

// The calls made on one open file to read and change what the file system
// keeps about it. MetadataFile makes them on its descriptor; tests give a
// double.
class MetadataCalls {
 public:
  virtual ~MetadataCalls() = default;
  virtual std::optional<FileStatus> Status(int* err = nullptr) const = 0;
  // fstatfs's type number and the mount's type (MountTypeOf).
  virtual std::optional<VolumeType> Volume(int* err = nullptr) const = 0;
  // Nothing, with ENODATA, when the file has no attribute of that name.
  virtual std::optional<std::string> GetExtendedAttribute(const std::string& attribute, int* err = nullptr) const = 0;
  virtual bool SetExtendedAttribute(const std::string& attribute, std::string_view value, int* err = nullptr) = 0;
  virtual bool RemoveExtendedAttribute(const std::string& attribute, int* err = nullptr) = 0;
  virtual bool SetPermissions(std::filesystem::perms permissions, int* err = nullptr) = 0;
  // Both times at once (some drivers drop a change of one alone).
  virtual bool SetTimes(FileInstant access, FileInstant modification, int* err = nullptr) = 0;
  // The FAT driver's attribute byte (vfat, msdos: FAT_IOCTL_GET_ATTRIBUTES
  // and FAT_IOCTL_SET_ATTRIBUTES); ENOTTY on any other file system.
  virtual std::optional<std::uint32_t> GetFatAttributes(int* err = nullptr) const = 0;
  virtual bool SetFatAttributes(std::uint32_t attributes, int* err = nullptr) = 0;
  // 0 or the errno of the close; a second close does nothing.
  virtual int Close() = 0;
};

// While it lives, the signals that would end the process wait (all but
// those a fault raises and SIGKILL): for the moment a protected file is
// less protected. They arrive once it ends.
class EndingSignalsWait {
 public:
  EndingSignalsWait();
  ~EndingSignalsWait();
  EndingSignalsWait(const EndingSignalsWait&) = delete;
  EndingSignalsWait& operator=(const EndingSignalsWait&) = delete;

 private:
  struct Mask;
  std::unique_ptr<Mask> old_;  // the mask before
};

// An existing regular file, opened read only to read and set its metadata.
class MetadataFile final : public MetadataCalls {
 public:
  // The name itself must be a regular file: a symbolic link, device, FIFO
  // or socket is refused (kNotRegularFile) and not opened at all, so no
  // device acts on an open; a directory is EISDIR. Null when the name
  // cannot be opened.
  static std::unique_ptr<MetadataFile> Open(const FileSystem& files, const std::string& name, int* err = nullptr);

  ~MetadataFile() override;
  MetadataFile(const MetadataFile&) = delete;
  MetadataFile& operator=(const MetadataFile&) = delete;

  // The status seen when the file was opened.
  const FileStatus& opened() const { return opened_; }
  std::optional<FileStatus> Status(int* err = nullptr) const override;
  std::optional<VolumeType> Volume(int* err = nullptr) const override;
  // The length in bytes.
  std::optional<std::uint64_t> Size(int* err = nullptr) const;
  std::optional<FileTime> ModificationTime(int* err = nullptr) const;
  // Sets the modification time (no fraction of a second); the access time
  // stays. A file open read only takes it too, from its owner.
  bool SetModificationTime(FileTime time, int* err = nullptr);
  std::optional<std::string> GetExtendedAttribute(const std::string& attribute, int* err = nullptr) const override;
  bool SetExtendedAttribute(const std::string& attribute, std::string_view value, int* err = nullptr) override;
  bool RemoveExtendedAttribute(const std::string& attribute, int* err = nullptr) override;
  bool SetPermissions(std::filesystem::perms permissions, int* err = nullptr) override;
  bool SetTimes(FileInstant access, FileInstant modification, int* err = nullptr) override;
  std::optional<std::uint32_t> GetFatAttributes(int* err = nullptr) const override;
  bool SetFatAttributes(std::uint32_t attributes, int* err = nullptr) override;
  int Close() override;

 private:
  MetadataFile(int fd, const FileStatus& opened) : fd_(fd), opened_(opened) {}
  int fd_;
  FileStatus opened_;
};

}  // namespace kestryn
