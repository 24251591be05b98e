#pragma once

// Where a file's DOS attribute word is kept, by the file system it is on,
// and the one way the file tools read and change it: on an open file
// (MetadataCalls), every change read back through the same store.
//
//  - FAT (vfat, msdos): the driver's own attribute byte, through its ioctls.
//  - NTFS (ntfs-3g, ntfs3): the volume's attribute word,
//    system.ntfs_attrib_be; only the DOS bits change, the rest is kept.
//  - CIFS mounts: the server's word as the client shows it,
//    user.cifs.dosattrib; read-only also from the mode the client maps it to.
//  - FAT file systems whose byte no call reaches (fusefat, exfat without
//    the FAT driver's calls): the word can be neither read nor set.
//  - Any other file system: user.DOSATTRIB (the text form, or a file
//    server's blob updated in place) with read-only also as the write
//    permission; read-only is read from either. Without user attributes
//    only read-only is kept, and a file reads as archived.

#include <cstdint>
#include <optional>
#include <string>

#include "filetools/dos_attributes.h"
#include "platform/posix/file_metadata.h"

namespace kestryn {

enum class AttributeHome { kDosAttrib, kFat, kNtfs, kCifs, kOutOfReach };

struct AttributeVolume {
  AttributeHome home = AttributeHome::kDosAttrib;
  std::string name;  // the file system's type, for messages
  int err = 0;       // why the kind could not be told (nothing is then done)
};

// The extended attributes other homes use.
inline constexpr char kNtfsAttribName[] = "system.ntfs_attrib_be";
inline constexpr char kCifsAttribName[] = "user.cifs.dosattrib";

// The home of a file on a device, looked up once per device (a FUSE
// mount by its type in the mount table, or, where that names no driver,
// by whether the file has an NTFS attribute word).
AttributeVolume VolumeOf(MetadataCalls& file, const FileStatus& status);

// What went wrong, for the command line: an errno, or a sentence of its own.
struct AttributeProblem {
  int err = 0;
  std::string text;
  explicit operator bool() const { return err != 0 || !text.empty(); }
  // The text, or the system's words for the errno.
  std::string Describe() const;
};

struct AttributeReading {
  std::optional<std::uint16_t> word;  // nothing when it cannot be read
  AttributeProblem problem;           // why not
};

// The word of an open regular file, status being its status.
AttributeReading ReadAttributeWord(MetadataCalls& file, const FileStatus& status);

// Replaces the word whole (read-only, hidden, system, archive; the volume
// label and directory bits are refused with EACCES), then reads it back: a
// word the file system did not keep is a problem. A read-only file is made
// writable for the moment only where its store needs the write bit for the
// change and the change was refused without it; the signals that end the
// process wait meanwhile. A failed change puts back what it had changed.
// *now, where given, gets the status read back (left as it is where the
// store reads none).
AttributeProblem WriteAttributeWord(MetadataCalls& file, const FileStatus& status, std::uint16_t word,
                                    FileStatus* now = nullptr);

// Sets the modification time to what stamp stands for, the access time
// kept (both set at once), and reads the date back.
AttributeProblem SetFileStamp(MetadataCalls& file, const FileStatus& status, DosStamp stamp, FileStatus* now = nullptr);

}  // namespace kestryn
