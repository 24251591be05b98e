#include "filetools/attribute_store.h"

#include "platform/posix/file_errors.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace kestryn {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kDosBits = dos_attr::kStored;  // read-only, hidden, system, archive
constexpr std::uint16_t kReadBits = kDosBits | dos_attr::kVolumeLabel | dos_attr::kDirectory;
constexpr std::uint32_t kNtfsNormal = 0x80;  // "no other attribute", alone only
constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

bool NoWriteBit(fs::perms p) { return (p & kAnyWrite) == fs::perms::none; }

// A refusal that says the file system has no way to keep the thing at all.
bool Unsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS || e == ENOTTY; }

constexpr std::pair<std::uint16_t, const char*> kBitNames[] = {
    {dos_attr::kReadOnly, "read-only"},
    {dos_attr::kHidden, "hidden"},
    {dos_attr::kSystem, "system"},
    {dos_attr::kArchive, "archive"},
};

std::string NamesOf(std::uint16_t bits) {
  std::vector<const char*> names;
  for (const auto& [bit, name] : kBitNames)
    if (bits & bit) names.push_back(name);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// "hidden cannot be kept on this file system (exfat)", "archive cannot be
// cleared ...", or both.
AttributeProblem CannotKeep(std::uint16_t set, std::uint16_t cleared, const AttributeVolume& volume) {
  std::string text;
  if (set) text = NamesOf(set) + " cannot be kept";
  if (cleared) text += (text.empty() ? "" : " and ") + NamesOf(cleared) + " cannot be cleared";
  return {0, text + " on this file system (" + volume.name + ")"};
}

// "the attributes cannot be read (set) on this file system (fuse.fusefat)".
AttributeProblem OutOfReach(const char* what, const AttributeVolume& volume) {
  return {0, std::string("the attributes cannot be ") + what + " on this file system (" + volume.name + ")"};
}

// The first bit that did not land: "read-only did not take effect on this
// file system", or "clearing hidden did not take effect ...".
AttributeProblem DidNotTake(std::uint16_t wanted, std::uint16_t got) {
  for (const auto& [bit, name] : kBitNames) {
    if ((wanted ^ got) & bit) {
      return {0, std::string(wanted & bit ? "" : "clearing ") + name + " did not take effect on this file system"};
    }
  }
  return {};
}

AttributeProblem Errno(int e) { return {e == 0 ? EIO : e, {}}; }

std::uint32_t Be32(std::string_view b) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
  return v;
}
std::string PutBe32(std::uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * (3 - i)) & 0xFF);
  return b;
}
// The CIFS client gives the server's word as a 32-bit number in the
// machine's own order.
std::uint32_t Native32(std::string_view b) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data(), sizeof v);
  return v;
}
std::string PutNative32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

// A name for a file system the mount table does not name (a btrfs
// subvolume's device, for one).
std::string MagicName(std::uint64_t magic) {
  static constexpr std::pair<std::uint64_t, const char*> kNames[] = {
      {0xEF53, "ext4"}, {0x9123683E, "btrfs"}, {0x58465342, "xfs"},     {0xF2F52010, "f2fs"},
      {0x6969, "nfs"},  {0x2FC12FC1, "zfs"},   {0x794C7630, "overlay"}, {volume_magic::kTmpfs, "tmpfs"},
  };
  for (const auto& [m, name] : kNames)
    if (m == magic) return name;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[magic & 0xF]);
    magic >>= 4;
  } while (magic != 0);
  return "type 0x" + hex;
}

AttributeVolume Classify(MetadataCalls& file, const VolumeType& type) {
  namespace m = volume_magic;
  auto named = [&](AttributeHome home, const char* fallback) {
    return AttributeVolume{home, type.name.empty() ? fallback : type.name};
  };
  switch (type.magic) {
    case m::kMsdos: return named(AttributeHome::kFat, "vfat");
    case m::kNtfs3:
    case m::kNtfsOld: return named(AttributeHome::kNtfs, "ntfs3");
    case m::kCifs:
    case m::kSmb2: return named(AttributeHome::kCifs, "cifs");
    case m::kExfat:
      // The FAT driver's calls, where this driver has them.
      return named(file.GetFatAttributes() ? AttributeHome::kFat : AttributeHome::kOutOfReach, "exfat");
    default: break;
  }
  AttributeVolume volume{AttributeHome::kDosAttrib, type.name.empty() ? MagicName(type.magic) : type.name};
  if (type.magic == m::kFuse && type.name.find("fat") != std::string::npos) {
    // fusefat, exfat-fuse: a FAT byte no call reaches.
    volume.home = AttributeHome::kOutOfReach;
  } else if (type.magic == m::kFuse) {
    // ntfs-3g's mounts are named "fuse" or "fuseblk" only; the volume's own
    // word is the sign.
    const bool ntfs_named = type.name.find("ntfs") != std::string::npos;
    int e = 0;
    const std::optional<std::string> word = ntfs_named ? std::nullopt : file.GetExtendedAttribute(kNtfsAttribName, &e);
    if (ntfs_named || (word && word->size() == 4)) {
      volume.home = AttributeHome::kNtfs;
    } else if (type.name == "fuseblk" && !word && Unsupported(e)) {
      // A driver on a disk that keeps no extended attribute at all
      // (exfat-fuse names its mounts "fuseblk" only): the disk's own
      // attribute bits are there, out of reach, not absent.
      int dos_err = 0;
      if (!file.GetExtendedAttribute(kDosAttribName, &dos_err) && Unsupported(dos_err))
        volume.home = AttributeHome::kOutOfReach;
    }
    // A look that failed tells nothing: no user.DOSATTRIB is written where
    // the volume may be NTFS.
    if (!ntfs_named && !word && e != ENODATA && !Unsupported(e)) volume.err = e;
  }
  return volume;
}

// --- The stores. Each reads the 32-bit word it keeps, or writes one.

// A word kept in an extended attribute of four bytes.
struct WordAttribute {
  const char* name;
  std::uint32_t (*decode)(std::string_view);
  std::string (*encode)(std::uint32_t);
};
constexpr WordAttribute kNtfsWord{kNtfsAttribName, Be32, PutBe32};
constexpr WordAttribute kCifsWord{kCifsAttribName, Native32, PutNative32};

std::optional<std::uint32_t> GetWord(const MetadataCalls& file, const WordAttribute& a, int* err) {
  const std::optional<std::string> v = file.GetExtendedAttribute(a.name, err);
  if (!v) return std::nullopt;
  if (v->size() != 4) {
    *err = EINVAL;
    return std::nullopt;
  }
  return a.decode(*v);
}

// The 32-bit word of the FAT, NTFS or CIFS store.
std::optional<std::uint32_t> GetNativeWord(MetadataCalls& file, AttributeHome home, int* err) {
  switch (home) {
    case AttributeHome::kFat: return file.GetFatAttributes(err);
    case AttributeHome::kNtfs: return GetWord(file, kNtfsWord, err);
    case AttributeHome::kCifs: return GetWord(file, kCifsWord, err);
    case AttributeHome::kDosAttrib:
    case AttributeHome::kOutOfReach: break;
  }
  *err = EINVAL;
  return std::nullopt;
}

bool SetNativeWord(MetadataCalls& file, AttributeHome home, std::uint32_t word, int* err) {
  switch (home) {
    case AttributeHome::kFat: return file.SetFatAttributes(word, err);
    case AttributeHome::kNtfs: return file.SetExtendedAttribute(kNtfsWord.name, kNtfsWord.encode(word), err);
    case AttributeHome::kCifs: return file.SetExtendedAttribute(kCifsWord.name, kCifsWord.encode(word), err);
    case AttributeHome::kDosAttrib:
    case AttributeHome::kOutOfReach: break;
  }
  *err = EINVAL;
  return false;
}

std::uint16_t WordFromNative(AttributeHome home, std::uint32_t native, const FileStatus& st) {
  auto word = static_cast<std::uint16_t>(native & kReadBits);
  // The CIFS client maps the server's read-only to the mode, and a mode
  // without write permission to read-only.
  if (home == AttributeHome::kCifs && NoWriteBit(st.permissions)) word |= dos_attr::kReadOnly;
  return word;
}

AttributeReading ReadNative(MetadataCalls& file, const FileStatus& st, const AttributeVolume& volume) {
  int e = 0;
  const std::optional<std::uint32_t> native = GetNativeWord(file, volume.home, &e);
  if (!native) return {std::nullopt, Unsupported(e) ? OutOfReach("read", volume) : Errno(e)};
  return {WordFromNative(volume.home, *native, st), {}};
}

AttributeProblem WriteNative(MetadataCalls& file, const AttributeVolume& volume, std::uint16_t word) {
  int e = 0;
  const std::optional<std::uint32_t> old = GetNativeWord(file, volume.home, &e);
  if (!old) return Unsupported(e) ? CannotKeep(word, kDosBits & ~word, volume) : Errno(e);
  std::uint32_t native = (*old & ~std::uint32_t{kDosBits}) | word;
  if (volume.home == AttributeHome::kNtfs && (native & kDosBits) != 0) native &= ~kNtfsNormal;
  if (!SetNativeWord(file, volume.home, native, &e)) {
    return Unsupported(e) ? CannotKeep(word, kDosBits & ~word, volume) : Errno(e);
  }
  // Read back (the word as stored: the CIFS client's mode may lag behind
  // the server); a change that cannot be seen, or was not kept, is undone.
  const std::optional<std::uint32_t> now = GetNativeWord(file, volume.home, &e);
  AttributeProblem p = now ? DidNotTake(word, static_cast<std::uint16_t>(*now & kDosBits)) : Errno(e);
  if (p) SetNativeWord(file, volume.home, *old, &e);
  return p;
}

// --- user.DOSATTRIB and the write bits.

struct StoredValue {
  std::optional<std::string> value;  // nothing: the file has none
  bool supported = true;             // false: the file system keeps no user attributes
  int err = 0;                       // another failure to read it
};

StoredValue ReadStored(const MetadataCalls& file) {
  int e = 0;
  StoredValue s;
  s.value = file.GetExtendedAttribute(kDosAttribName, &e);
  if (!s.value && e != ENODATA) {
    if (Unsupported(e))
      s.supported = false;
    else
      s.err = e;
  }
  return s;
}

std::uint16_t WordFromStored(const FileStatus& st, const std::optional<std::string>& value) {
  unsigned word = NoWriteBit(st.permissions) ? dos_attr::kReadOnly : 0;
  const std::optional<std::uint16_t> stored = value ? ParseDosAttrib(*value) : std::nullopt;
  // A value that holds no word (or none at all) leaves the file archived,
  // as a file system without the attribute shows it.
  word |= stored ? *stored & kDosBits : dos_attr::kArchive;
  return static_cast<std::uint16_t>(word);
}

std::string UnknownForm(unsigned version) {
  return std::string(kDosAttribName) + " holds a form not known here (binary" +
         (version ? " version " + std::to_string(version) : std::string()) + ")";
}

AttributeReading ReadDosAttrib(const MetadataCalls& file, const FileStatus& st) {
  const StoredValue s = ReadStored(file);
  if (s.err) return {std::nullopt, Errno(s.err)};
  if (s.value) {
    if (const std::optional<unsigned> v = UnknownDosAttribVersion(*s.value))
      return {std::nullopt, {0, UnknownForm(*v)}};
  }
  return {WordFromStored(st, s.value), {}};
}

// The steps of one change of user.DOSATTRIB and the mode, and their undoing.
class DosAttribChange {
 public:
  DosAttribChange(MetadataCalls& file, const FileStatus& st, const AttributeVolume& volume)
      : file_(file), volume_(volume), mode_(st.permissions), original_mode_(st.permissions) {}

  AttributeProblem Apply(std::uint16_t word) {
    const StoredValue s = ReadStored(file_);
    if (s.err) return Errno(s.err);
    if (s.value) {
      if (const std::optional<unsigned> v = UnknownDosAttribVersion(*s.value)) {
        return {0, UnknownForm(*v) + "; left as it was"};
      }
    }
    old_ = s.value;
    const bool read_only = word & dos_attr::kReadOnly;
    fs::perms target = mode_;
    if (read_only)
      target = mode_ & ~kAnyWrite;
    else if ((mode_ & fs::perms::owner_write) == fs::perms::none)
      target =
          mode_ | fs::perms::owner_write | ((fs::perms::group_write | fs::perms::others_write) & ~FileCreationMask());

    // Write permission given back comes first: the attribute may need it.
    if (!read_only && target != mode_) {
      if (AttributeProblem p = Chmod(target)) return p;
    }
    bool stored = s.supported;
    const std::optional<std::string> value =
        stored ? UpdateDosAttrib(old_ ? std::optional<std::string_view>(*old_) : std::nullopt, word & kDosBits)
               : std::nullopt;
    // A value that already says so is not written again (nor is a
    // read-only file opened to write it).
    if (stored && value != old_) {
      int e = 0;
      if (!SetValue(value, &e)) {
        if (!Unsupported(e)) return Undo(Errno(e));
        stored = false;
      }
    }
    // Without the attribute only read-only is kept, as the write
    // permission, and a file reads as archived.
    std::uint16_t unkept_set = 0, unkept_cleared = 0;
    if (!stored) {
      unkept_set = word & (dos_attr::kHidden | dos_attr::kSystem);
      unkept_cleared = word & dos_attr::kArchive ? 0 : dos_attr::kArchive;
    }
    // Taking write permission away is the last step (tried also where the
    // change will be undone, so that the message names every bit).
    if (target != mode_) {
      if (AttributeProblem p = Chmod(target)) return Undo(p);
    }
    if (mode_ != target && unsupported_mode_) {
      (read_only ? unkept_set : unkept_cleared) |= dos_attr::kReadOnly;
    }
    // Without the attribute a file always reads as archived: where that is
    // all that is not kept, the write permission asked for stays (a
    // read-only or a normal file on such a file system is still protected or
    // writable as asked) and the archive bit is reported. Any bit asked for
    // that cannot be kept undoes the whole change.
    if (unkept_set == 0 && unkept_cleared == dos_attr::kArchive && !stored)
      return CannotKeep(unkept_set, unkept_cleared, volume_);
    if (unkept_set || unkept_cleared) return Undo(CannotKeep(unkept_set, unkept_cleared, volume_));
    return {};
  }

  // Puts back what was changed, then gives the problem.
  AttributeProblem Undo(AttributeProblem p) {
    int e = 0;
    if (value_changed_) SetValue(old_, &e);
    if (mode_ != original_mode_) file_.SetPermissions(original_mode_, &e);
    return p;
  }

 private:
  // A mode the file system cannot keep is noted (unsupported_mode_), for
  // the message that names every bit not kept.
  AttributeProblem Chmod(fs::perms to) {
    int e = 0;
    if (!file_.SetPermissions(to, &e)) {
      if (!Unsupported(e)) return Errno(e);
      unsupported_mode_ = true;
      return {};
    }
    mode_ = to;
    return {};
  }

  // The kernel lets only a writer change a user attribute: on a read-only
  // file the owner gets write permission for that moment, with the signals
  // that end the process waiting, and loses it again before anything is
  // reported.
  bool SetValue(const std::optional<std::string>& value, int* err) {
    auto set = [&](int* e) {
      return value ? file_.SetExtendedAttribute(kDosAttribName, *value, e)
                   : file_.RemoveExtendedAttribute(kDosAttribName, e);
    };
    if (set(err)) {
      value_changed_ = true;
      return true;
    }
    if (*err != EACCES || (mode_ & fs::perms::owner_write) != fs::perms::none) return false;
    EndingSignalsWait wait;
    if (!file_.SetPermissions(mode_ | fs::perms::owner_write)) return false;
    const bool ok = set(err);
    value_changed_ = value_changed_ || ok;
    int e = 0;
    bool protected_again = file_.SetPermissions(mode_, &e);
    for (int tries = 0; tries < 2 && !protected_again; ++tries) protected_again = file_.SetPermissions(mode_, &e);
    if (!protected_again) {
      *err = e;
      return false;
    }
    return ok;
  }

  MetadataCalls& file_;
  const AttributeVolume& volume_;
  fs::perms mode_;
  const fs::perms original_mode_;
  std::optional<std::string> old_;
  bool value_changed_ = false;
  bool unsupported_mode_ = false;
};

std::vector<std::pair<std::uint64_t, AttributeVolume>>& VolumeCache() {
  static std::vector<std::pair<std::uint64_t, AttributeVolume>> cache;
  return cache;
}

}  // namespace

std::string AttributeProblem::Describe() const { return text.empty() ? ErrorText(err) : text; }

AttributeVolume VolumeOf(MetadataCalls& file, const FileStatus& status) {
  for (const auto& [device, volume] : VolumeCache())
    if (device == status.device) return volume;
  int e = 0;
  const std::optional<VolumeType> type = file.Volume(&e);
  if (!type) return {AttributeHome::kDosAttrib, "unknown", e != 0 ? e : EIO};
  AttributeVolume volume = Classify(file, *type);
  if (volume.err == 0) VolumeCache().emplace_back(status.device, volume);
  return volume;
}

AttributeReading ReadAttributeWord(MetadataCalls& file, const FileStatus& status) {
  const AttributeVolume volume = VolumeOf(file, status);
  if (volume.err != 0) return {std::nullopt, Errno(volume.err)};
  if (volume.home == AttributeHome::kOutOfReach) return {std::nullopt, OutOfReach("read", volume)};
  if (volume.home == AttributeHome::kDosAttrib) return ReadDosAttrib(file, status);
  return ReadNative(file, status, volume);
}

AttributeProblem WriteAttributeWord(MetadataCalls& file, const FileStatus& status, std::uint16_t word,
                                    FileStatus* now_out) {
  if (word & (dos_attr::kVolumeLabel | dos_attr::kDirectory)) return {EACCES, {}};
  const AttributeVolume volume = VolumeOf(file, status);
  if (volume.err != 0) return Errno(volume.err);
  if (volume.home == AttributeHome::kOutOfReach) return OutOfReach("set", volume);
  if (volume.home != AttributeHome::kDosAttrib) return WriteNative(file, volume, word);

  DosAttribChange change(file, status, volume);
  if (AttributeProblem p = change.Apply(word)) return p;
  // Read back; a change that cannot be seen, or was not kept, is undone.
  int e = 0;
  const std::optional<FileStatus> now = file.Status(&e);
  if (!now) return change.Undo(Errno(e));
  const AttributeReading back = ReadDosAttrib(file, *now);
  if (!back.word) return change.Undo(back.problem);
  if (AttributeProblem p = DidNotTake(word & kDosBits, *back.word & kDosBits)) return change.Undo(p);
  if (now_out) *now_out = *now;
  return {};
}

AttributeProblem SetFileStamp(MetadataCalls& file, const FileStatus& status, DosStamp stamp, FileStatus* now_out) {
  const FileInstant when{TimeOfDosStamp(stamp)};
  int e = 0;
  if (!file.SetTimes(status.access_time, when, &e)) {
    if (!Unsupported(e)) return Errno(e);
    return {0, "the date cannot be kept on this file system (" + VolumeOf(file, status).name + ")"};
  }
  const std::optional<FileStatus> now = file.Status(&e);
  if (!now) return Errno(e);
  if (now_out) *now_out = *now;
  const std::optional<DosStamp> got = DosStampOf(std::chrono::floor<std::chrono::seconds>(now->modification_time));
  // The date as the file system now gives it, against the same reading of
  // the time set (month and day 0 read as 1); the time of day may be kept
  // coarser.
  const std::optional<DosStamp> wanted = DosStampOf(TimeOfDosStamp(stamp));
  if (!got || !wanted || got->date != wanted->date) return {0, "the date did not take effect on this file system"};
  return {};
}

}  // namespace kestryn
