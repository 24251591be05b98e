#include "filetools/attribute_store.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "filetools/dos_files.h"
#include "platform/posix/file_system.h"
#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using testing::ServerDosAttrib;

fs::perms Perms(unsigned mode) { return static_cast<fs::perms>(mode); }
unsigned ModeBits(fs::perms p) { return static_cast<unsigned>(p & fs::perms::mask); }

constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Every test file system gets a device number of its own: the kind of a
// device is looked up once and kept.
std::uint64_t FreshDevice() {
  static std::uint64_t next = 0x7000'0000;
  return ++next;
}

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v & 0xFF)};
}
std::string Native32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A file as the kernel and its drivers keep it, in memory: the mode, the
// times, the extended attributes and the FAT byte, with the rules the
// stores meet (a user attribute wants write permission unless the caller
// is privileged; vfat's read-only is the mode), drivers that accept a
// change and drop it, and a failure injected at any call.
struct FileState {
  FileStatus status{fs::file_type::regular,
                    Perms(0644),
                    0,
                    3,
                    FileInstant{std::chrono::seconds{1'000'000'000}},
                    FileInstant{std::chrono::seconds{1'700'000'000}}};
  VolumeType volume{0xEF53, "ext4"};
  std::map<std::string, std::string> xattrs;
  std::optional<std::uint32_t> fat;  // a FAT volume's byte
  bool user_xattrs = true;           // false: none kept (ENOTSUP)
  bool other_xattrs = true;          // false: no other namespace either (ENOTSUP)
  bool privileged = false;           // root: past every permission
  bool mode_kept = true;             // false: chmod accepted and ignored
  bool mode_supported = true;        // false: ENOSYS
  bool times_kept = true;            // false: a time change accepted and ignored
  bool words_kept = true;            // false: an NTFS or FAT word accepted and ignored
  struct Injected {
    int nth;  // the call's nth time, from 1
    int err;
  };
  std::map<std::string, Injected> fail;            // a call's name: when it fails, with what
  std::map<std::string, int> times;                // how often each call was made
  std::function<void(const std::string&)> before;  // runs before every call
  std::vector<std::string> calls;
  std::vector<unsigned> modes_set;         // every mode given, in order
  std::vector<bool> blocked_at_attribute;  // whether SIGTERM waited at each attribute write
  bool unprotected_unheld = false;         // a call came while the owner could write and SIGTERM could end us
  int volume_lookups = 0;
};

class MemoryFile final : public MetadataCalls {
 public:
  explicit MemoryFile(std::shared_ptr<FileState> s) : s_(std::move(s)) {}

  std::optional<FileStatus> Status(int* err) const override {
    if (Enter("fstat", err)) return std::nullopt;
    return s_->status;
  }
  std::optional<VolumeType> Volume(int* err) const override {
    if (Enter("fstatfs", err)) return std::nullopt;
    ++s_->volume_lookups;
    return s_->volume;
  }
  std::optional<std::string> GetExtendedAttribute(const std::string& name, int* err) const override {
    if (Enter("fgetxattr", err)) return std::nullopt;
    if (IsUser(name) && !s_->user_xattrs) return Fail(err, ENOTSUP), std::nullopt;
    if (!IsUser(name) && !s_->other_xattrs) return Fail(err, ENOTSUP), std::nullopt;
    const auto it = s_->xattrs.find(name);
    if (it == s_->xattrs.end()) return Fail(err, ENODATA), std::nullopt;
    return it->second;
  }
  bool SetExtendedAttribute(const std::string& name, std::string_view value, int* err) override {
    if (Enter("fsetxattr", err)) return false;
    sigset_t now;
    ::sigprocmask(SIG_BLOCK, nullptr, &now);
    s_->blocked_at_attribute.push_back(sigismember(&now, SIGTERM) == 1);
    if (IsUser(name)) {
      if (!s_->user_xattrs) return Fail(err, ENOTSUP), false;
      if (!s_->privileged && (s_->status.permissions & fs::perms::owner_write) == fs::perms::none) {
        return Fail(err, EACCES), false;
      }
    } else if (!s_->xattrs.contains(name)) {
      return Fail(err, ENOTSUP), false;
    } else if (!s_->words_kept) {
      return true;
    }
    s_->xattrs[name] = std::string(value);
    return true;
  }
  bool RemoveExtendedAttribute(const std::string& name, int* err) override {
    if (Enter("fremovexattr", err)) return false;
    if (s_->xattrs.erase(name) == 0) return Fail(err, ENODATA), false;
    return true;
  }
  bool SetPermissions(fs::perms p, int* err) override {
    if (Enter("fchmod", err)) return false;
    if (!s_->mode_supported) return Fail(err, ENOSYS), false;
    s_->modes_set.push_back(ModeBits(p));
    if (s_->mode_kept) s_->status.permissions = p;
    return true;
  }
  bool SetTimes(FileInstant access, FileInstant modification, int* err) override {
    if (Enter("futimens", err)) return false;
    if (s_->times_kept) {
      s_->status.access_time = access;
      s_->status.modification_time = modification;
    }
    return true;
  }
  std::optional<std::uint32_t> GetFatAttributes(int* err) const override {
    if (Enter("ioctl", err)) return std::nullopt;
    if (!s_->fat) return Fail(err, ENOTTY), std::nullopt;
    return *s_->fat;
  }
  bool SetFatAttributes(std::uint32_t a, int* err) override {
    if (Enter("ioctl", err)) return false;
    if (!s_->fat) return Fail(err, ENOTTY), false;
    if (!s_->words_kept) return true;
    s_->fat = a;
    // vfat: the read-only bit is the mode's write permission.
    s_->status.permissions = a & 1 ? s_->status.permissions & ~kAnyWrite : s_->status.permissions | kAnyWrite;
    return true;
  }
  int Close() override { return 0; }

 private:
  static bool IsUser(const std::string& name) { return name.starts_with("user."); }
  static void Fail(int* err, int e) {
    if (err) *err = e;
  }
  // Notes the call; true when it is to fail.
  bool Enter(const std::string& call, int* err) const {
    s_->calls.push_back(call);
    sigset_t now;
    ::sigprocmask(SIG_BLOCK, nullptr, &now);
    if ((s_->status.permissions & fs::perms::owner_write) != fs::perms::none && sigismember(&now, SIGTERM) != 1) {
      s_->unprotected_unheld = true;
    }
    const int nth = ++s_->times[call];
    if (s_->before) s_->before(call);
    const auto it = s_->fail.find(call);
    if (it == s_->fail.end() || it->second.nth != nth) return false;
    Fail(err, it->second.err);
    return true;
  }
  std::shared_ptr<FileState> s_;
};

struct Volumes {
  static FileState Ext4() { return Make({0xEF53, "ext4"}); }
  static FileState Vfat(std::uint32_t byte) {
    FileState s = Make({volume_magic::kMsdos, "vfat"});
    s.fat = byte;
    return s;
  }
  static FileState Ntfs3g(std::uint32_t word) {
    FileState s = Make({volume_magic::kFuse, "fuse"});
    s.xattrs[kNtfsAttribName] = Be32(word);
    s.status.permissions = Perms(0777);
    s.mode_kept = false;  // a default ntfs-3g mount takes a chmod and drops it
    return s;
  }
  static FileState Cifs(std::uint32_t word) {
    FileState s = Make({volume_magic::kSmb2, "cifs"});
    s.xattrs[kCifsAttribName] = Native32(word);
    return s;
  }
  static FileState Exfat() {
    FileState s = Make({volume_magic::kExfat, "exfat"});
    s.user_xattrs = false;
    return s;
  }
  static FileState Make(VolumeType v) {
    FileState s;
    s.volume = std::move(v);
    s.status.device = FreshDevice();
    return s;
  }
};

struct Subject {
  std::shared_ptr<FileState> state;
  AttributeFile file;
  explicit Subject(FileState s)
      : state(std::make_shared<FileState>(std::move(s))), file(std::make_unique<MemoryFile>(state)) {}
};

// --- Where the word goes, per file system.

TEST(AttributeStore, EachFileSystemKeepsTheWordInItsOwnPlace) {
  struct Case {
    const char* what;
    FileState before;
    std::uint16_t word;
    std::function<void(const FileState&)> check;
  };
  const Case cases[] = {
      {"vfat: the driver's byte, the directory bit and the rest kept", Volumes::Vfat(0x20), 0x07,
       [](const FileState& s) {
         EXPECT_EQ(s.fat, 0x07u);
         EXPECT_EQ(s.status.permissions & kAnyWrite, fs::perms::none) << "vfat's read-only is the mode";
       }},
      {"vfat: normal", Volumes::Vfat(0x27), 0x00, [](const FileState& s) { EXPECT_EQ(s.fat, 0x00u); }},
      {"ntfs-3g: only the DOS bits of the word change", Volumes::Ntfs3g(0x0827), 0x00,
       [](const FileState& s) { EXPECT_EQ(s.xattrs.at(kNtfsAttribName), Be32(0x0800)); }},
      {"ntfs-3g: a bit set clears the word's normal mark", Volumes::Ntfs3g(0x80), 0x02,
       [](const FileState& s) { EXPECT_EQ(s.xattrs.at(kNtfsAttribName), Be32(0x02)); }},
      {"ntfs-3g: read-only in the word, the mode left alone", Volumes::Ntfs3g(0x20), 0x01,
       [](const FileState& s) {
         EXPECT_EQ(s.xattrs.at(kNtfsAttribName), Be32(0x01));
         EXPECT_TRUE(s.modes_set.empty());
       }},
      {"cifs: the server's word", Volumes::Cifs(0x1020), 0x22,
       [](const FileState& s) { EXPECT_EQ(s.xattrs.at(kCifsAttribName), Native32(0x1022)); }},
      {"ext4: user.DOSATTRIB and the write bits", Volumes::Ext4(), 0x21,
       [](const FileState& s) {
         EXPECT_EQ(s.xattrs.at(kDosAttribName), "0x21");
         EXPECT_EQ(ModeBits(s.status.permissions), 0444u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Subject f(c.before);
    AttributeProblem p;
    EXPECT_TRUE(SetAttributeWord(f.file, c.word, &p)) << p.Describe();
    c.check(*f.state);
    if (f.state->volume.name != "ext4") {
      EXPECT_FALSE(f.state->xattrs.contains(kDosAttribName)) << "no DOSATTRIB stream on NTFS, FAT or CIFS";
    }
    EXPECT_EQ(f.file.Attributes(), c.word);
  }
}

TEST(AttributeStore, InfoReadsTheWordOtherSystemsSet) {
  struct Case {
    const char* what;
    FileState state;
    std::uint16_t word;
  };
  FileState samba_r = Volumes::Ext4();  // Samba stores R in its blob and leaves the mode
  samba_r.xattrs[kDosAttribName] = ServerDosAttrib("", 5, 0x21);
  FileState samba_rhs = Volumes::Ext4();
  samba_rhs.xattrs[kDosAttribName] = ServerDosAttrib("", 5, 0x07);
  FileState wine = Volumes::Ext4();
  wine.xattrs[kDosAttribName] = "0x22";
  FileState ntfs_dir_bits = Volumes::Ntfs3g(0x2822);  // hidden, archived, and bits DOS has no name for
  FileState cifs_ro = Volumes::Cifs(0x20);
  cifs_ro.status.permissions = Perms(0555);  // the client's mapping of the server's read-only
  const Case cases[] = {
      {"Samba's read-only", samba_r, 0x21},
      {"Samba's RHS", samba_rhs, 0x07},
      {"Wine's text", wine, 0x22},
      {"vfat RHS from another system", Volumes::Vfat(0x07), 0x07},
      {"NTFS hidden", ntfs_dir_bits, 0x22},
      {"CIFS read-only from the mode", cifs_ro, 0x21},
      {"no attribute: archive", Volumes::Ext4(), 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Subject f(c.state);
    const AttributeReading r = f.file.Read();
    EXPECT_EQ(r.word, c.word);
    EXPECT_FALSE(r.problem) << r.problem.Describe();
  }
}

// The kind of a FUSE mount comes from the mount table's type, or from the
// volume's own word where the type names no driver; one look per device.
TEST(AttributeStore, VolumesAreKnownByTheirTypeAndLookedUpOncePerDevice) {
  struct Case {
    VolumeType volume;
    bool has_ntfs_word;
    AttributeHome home;
    bool xattrs = true;  // false: the volume keeps no extended attribute
  };
  const Case cases[] = {
      {{volume_magic::kFuse, "fuseblk"}, true, AttributeHome::kNtfs},
      {{volume_magic::kFuse, "fuseblk"}, false, AttributeHome::kDosAttrib},
      {{volume_magic::kFuse, "fuseblk"}, false, AttributeHome::kOutOfReach, false},  // exfat-fuse
      {{volume_magic::kFuse, "fuse.sshfs"}, false, AttributeHome::kDosAttrib, false},
      {{volume_magic::kFuse, "fuse"}, true, AttributeHome::kNtfs},
      {{volume_magic::kFuse, "fuse.fusefat"}, false, AttributeHome::kOutOfReach},
      {{volume_magic::kExfat, "exfat"}, false, AttributeHome::kOutOfReach},
      {{volume_magic::kFuse, "fuse.sshfs"}, false, AttributeHome::kDosAttrib},
      {{volume_magic::kMsdos, "vfat"}, false, AttributeHome::kFat},
      {{volume_magic::kMsdos, "msdos"}, false, AttributeHome::kFat},
      {{volume_magic::kNtfs3, "ntfs3"}, true, AttributeHome::kNtfs},
      {{volume_magic::kCifs, "cifs"}, false, AttributeHome::kCifs},
      {{volume_magic::kTmpfs, "tmpfs"}, false, AttributeHome::kDosAttrib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume.name);
    FileState s = Volumes::Make(c.volume);
    if (c.has_ntfs_word) s.xattrs[kNtfsAttribName] = Be32(0x20);
    s.user_xattrs = s.other_xattrs = c.xattrs;
    auto state = std::make_shared<FileState>(s);
    MemoryFile one(state), two(state);
    EXPECT_EQ(VolumeOf(one, state->status).home, c.home);
    EXPECT_EQ(VolumeOf(two, state->status).home, c.home);
    EXPECT_EQ(state->volume_lookups, 1);
  }
}

// --- What cannot be kept, and what did not take effect.

TEST(AttributeStore, ABitTheFileSystemCannotHoldIsSaidAndNothingChanges) {
  struct Case {
    std::uint16_t word;
    FileState state;
    std::string message;
  };
  FileState bare = Volumes::Make({volume_magic::kTmpfs, "tmpfs"});  // no user attributes
  bare.user_xattrs = false;
  FileState bare_ro = bare;
  bare_ro.status.permissions = Perms(0444);
  FileState bare_no_chmod = bare;
  bare_no_chmod.mode_supported = false;
  FileState fusefat = Volumes::Make({volume_magic::kFuse, "fuse.fusefat"});
  fusefat.user_xattrs = false;
  fusefat.mode_supported = false;
  const Case cases[] = {
      {0x02, bare, "hidden cannot be kept and archive cannot be cleared on this file system (tmpfs)"},
      {0x27, bare, "hidden and system cannot be kept on this file system (tmpfs)"},
      {0x01, bare_no_chmod, "read-only cannot be kept and archive cannot be cleared on this file system (tmpfs)"},
      // A FAT byte no call reaches: no change can be made or checked.
      {0x20, fusefat, "the attributes cannot be set on this file system (fuse.fusefat)"},
      {0x01, Volumes::Exfat(), "the attributes cannot be set on this file system (exfat)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Subject f(c.state);
    AttributeProblem p;
    EXPECT_FALSE(SetAttributeWord(f.file, c.word, &p));
    EXPECT_EQ(p.Describe(), c.message);
    EXPECT_EQ(f.state->status.permissions, c.state.status.permissions) << "the mode as it was";
    EXPECT_TRUE(f.state->xattrs.empty());
  }
  // Where only the archive bit cannot be cleared (a file without the
  // attribute reads as archived), the write permission asked for is set all
  // the same: normal and read-only still unprotect and protect the file.
  for (const auto& [word, state, mode] :
       {std::tuple{std::uint16_t{0x00}, bare_ro, 0644u}, std::tuple{std::uint16_t{0x01}, bare, 0444u}}) {
    SCOPED_TRACE(word);
    Subject g(state);
    AttributeProblem p;
    EXPECT_FALSE(SetAttributeWord(g.file, word, &p));
    EXPECT_EQ(p.Describe(), "archive cannot be cleared on this file system (tmpfs)");
    EXPECT_EQ(ModeBits(g.state->status.permissions), mode);
    EXPECT_TRUE(g.state->xattrs.empty());
  }
  // What the mode alone holds is done, and read back without a problem.
  Subject f(bare);
  EXPECT_TRUE(SetAttributeWord(f.file, 0x21));
  EXPECT_EQ(ModeBits(f.state->status.permissions), 0444u);
  EXPECT_EQ(f.file.Read().word, 0x21);
  EXPECT_FALSE(f.file.Read().problem);
  // Info shows no word it cannot read.
  Subject unreadable(fusefat);
  EXPECT_EQ(unreadable.file.Read().word, std::nullopt);
  ScratchDir dir;
  testing::LineConsole console("", dir.str());
  const AttributeProblem p = ShowFileInfo(console.io(), "f", unreadable.file);
  EXPECT_EQ(p.Describe(), "the attributes cannot be read on this file system (fuse.fusefat)");
  EXPECT_EQ(console.output(), "Year of the file ->      2023\r\nThe file's size is ->     3\r\n");
}

TEST(AttributeStore, AChangeTheFileSystemDroppedIsAFailure) {
  struct Case {
    const char* what;
    FileState state;
    std::uint16_t word;
    std::string message;
  };
  FileState ignoring_chmod = Volumes::Ext4();
  ignoring_chmod.mode_kept = false;
  FileState locked_ignoring_chmod = ignoring_chmod;
  locked_ignoring_chmod.status.permissions = Perms(0444);
  locked_ignoring_chmod.privileged = true;
  FileState ntfs_dropping = Volumes::Ntfs3g(0x20);
  ntfs_dropping.words_kept = false;
  FileState fat_dropping = Volumes::Vfat(0x20);
  fat_dropping.words_kept = false;
  const Case cases[] = {
      {"a mode dropped", locked_ignoring_chmod, 0x00, "clearing read-only did not take effect on this file system"},
      {"an NTFS word dropped", ntfs_dropping, 0x01, "read-only did not take effect on this file system"},
      {"a FAT byte dropped", fat_dropping, 0x02, "hidden did not take effect on this file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Subject f(c.state);
    AttributeProblem p;
    EXPECT_FALSE(SetAttributeWord(f.file, c.word, &p));
    EXPECT_EQ(p.Describe(), c.message);
  }
  // A date: both times set at once, the access time as it was; a driver
  // that drops it is found out.
  Subject kept(Volumes::Ext4());
  const FileInstant access = kept.state->status.access_time;
  EXPECT_TRUE(ZeroFileDate(kept.file));
  EXPECT_EQ(kept.state->status.access_time, access);
  EXPECT_EQ(kept.file.Stamp()->date, (1 << 5) | 1);
  FileState dropping = Volumes::Ext4();
  dropping.times_kept = false;
  Subject dropped(dropping);
  AttributeProblem p;
  EXPECT_FALSE(ZeroFileDate(dropped.file, &p));
  EXPECT_EQ(p.Describe(), "the date did not take effect on this file system");
}

TEST(AttributeStore, AnUnknownBinaryFormIsLeftAndSaid) {
  FileState s = Volumes::Ext4();
  const std::string v6 = ServerDosAttrib("", 6, 0x02);
  s.xattrs[kDosAttribName] = v6;
  Subject f(s);
  AttributeProblem p;
  EXPECT_FALSE(SetAttributeWord(f.file, 0x01, &p));
  EXPECT_EQ(p.Describe(), "user.DOSATTRIB holds a form not known here (binary version 6); left as it was");
  EXPECT_EQ(f.state->xattrs.at(kDosAttribName), v6);
  EXPECT_EQ(ModeBits(f.state->status.permissions), 0644u);
  const AttributeReading r = f.file.Read();
  EXPECT_EQ(r.word, std::nullopt);
  EXPECT_EQ(r.problem.Describe(), "user.DOSATTRIB holds a form not known here (binary version 6)");
}

// --- Protection: never less than needed, and back on any failure.

TEST(AttributeStore, AReadOnlyFileIsMadeWritableOnlyWhereTheChangeNeedsIt) {
  struct Case {
    const char* what;
    FileState state;
    std::uint16_t word;
    std::vector<unsigned> modes;  // every mode set, in order
  };
  FileState locked = Volumes::Ext4();
  locked.status.permissions = Perms(0444);
  locked.xattrs[kDosAttribName] = "0x1";
  FileState locked_archived = locked;
  locked_archived.xattrs[kDosAttribName] = "0x21";
  FileState locked_root = locked;
  locked_root.privileged = true;
  FileState fat_locked = Volumes::Vfat(0x01);
  fat_locked.status.permissions = Perms(0555);
  const Case cases[] = {
      {"read-only again, as root", locked_root, 0x01, {}},
      {"system, as root", locked_root, 0x07, {}},
      {"FAT: the driver needs no write bit", fat_locked, 0x07, {}},
      {"read-only again, an ordinary owner: the record already says so", locked, 0x01, {}},
      {"read-only again over an archived record, an ordinary owner", locked_archived, 0x01, {0644, 0444}},
      {"system, an ordinary owner", locked, 0x07, {0644, 0444}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Subject f(c.state);
    EXPECT_TRUE(SetAttributeWord(f.file, c.word));
    EXPECT_EQ(f.state->modes_set, c.modes);
    EXPECT_EQ(f.state->status.permissions & kAnyWrite, fs::perms::none);
    // The moment of write permission is one in which the ending signals wait.
    if (!c.modes.empty()) {
      ASSERT_FALSE(f.state->blocked_at_attribute.empty());
      EXPECT_TRUE(f.state->blocked_at_attribute.back());
    }
  }
  sigset_t now;
  ::sigprocmask(SIG_BLOCK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGTERM)) << "the signals are let through again";
}

TEST(AttributeStore, AFailedChangeLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    unsigned mode;
    std::optional<std::string> value;
    bool privileged;
    std::uint16_t word;
    const char* failing;
    int nth;
  };
  const Case cases[] = {
      {"read-only: the attribute refused", 0644, std::nullopt, false, 0x01, "fsetxattr", 1},
      {"read-only: the final chmod refused", 0644, "0x20", false, 0x01, "fchmod", 1},
      {"normal on a read-only file: the attribute refused", 0444, "0x7", false, 0x00, "fsetxattr", 1},
      {"hidden on a read-only file: the attribute refused", 0444, "0x21", false, 0x02, "fsetxattr", 1},
      // The first try is refused for want of the write bit; the second, in
      // the moment of write permission, fails.
      {"read-only again: the attribute refused in the moment", 0444, "0x21", false, 0x01, "fsetxattr", 2},
      {"system, as root: the chmod refused", 0644, std::nullopt, true, 0x07, "fchmod", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileState s = Volumes::Ext4();
    s.status.permissions = Perms(c.mode);
    s.privileged = c.privileged;
    if (c.value) s.xattrs[kDosAttribName] = *c.value;
    s.fail[c.failing] = {c.nth, EIO};
    Subject f(s);
    AttributeProblem p;
    EXPECT_FALSE(SetAttributeWord(f.file, c.word, &p));
    EXPECT_EQ(p.err, EIO) << p.Describe();
    EXPECT_EQ(ModeBits(f.state->status.permissions), c.mode);
    if (c.value) {
      EXPECT_EQ(f.state->xattrs.at(kDosAttribName), *c.value);
    } else {
      EXPECT_FALSE(f.state->xattrs.contains(kDosAttribName));
    }
  }
}

// Every change on every kind of starting point, once as it goes and once
// with each step failing in turn: it either lands whole (and reads back as
// asked) or leaves the mode and the stored value as they were; a file that
// is read-only before and after is writable only while the ending signals
// wait.
TEST(AttributeStore, EveryChangeLandsWholeOrNotAtAll) {
  const unsigned modes[] = {0644, 0444, 0400, 0600, 0464};
  const std::optional<std::string> values[] = {std::nullopt,
                                               "0x1",
                                               "0x27",
                                               std::string("0x20\0", 5),
                                               ServerDosAttrib("", 5, 0x21),
                                               ServerDosAttrib("", 6, 0x02)};
  const std::uint16_t words[] = {0x00, 0x01, 0x02, 0x07, 0x20, 0x21, 0x27};
  const std::pair<const char*, int> failures[] = {{"", 0},       {"fsetxattr", 1},   {"fsetxattr", 2}, {"fchmod", 1},
                                                  {"fchmod", 2}, {"fchmod", 3},      {"fgetxattr", 1}, {"fgetxattr", 2},
                                                  {"fstat", 2},  {"fremovexattr", 1}};
  int landed = 0, refused = 0;
  for (unsigned mode : modes) {
    for (const auto& value : values) {
      for (bool privileged : {false, true}) {
        for (std::uint16_t word : words) {
          for (const auto& [call, nth] : failures) {
            FileState s = Volumes::Ext4();
            s.status.permissions = Perms(mode);
            s.privileged = privileged;
            if (value) s.xattrs[kDosAttribName] = *value;
            if (nth) s.fail[call] = {nth, EIO};
            Subject f(s);
            const bool ok = SetAttributeWord(f.file, word);
            SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode << std::dec << ", word " << word
                                              << (privileged ? ", root" : "") << ", failing " << call << " " << nth
                                              << ", value of " << (value ? value->size() : 0) << " bytes");
            if (ok) {
              ++landed;
              f.state->fail.clear();
              EXPECT_EQ(f.file.Read().word, word);
              EXPECT_EQ((f.state->status.permissions & kAnyWrite) == fs::perms::none, (word & 1) != 0);
            } else {
              ++refused;
              EXPECT_EQ(ModeBits(f.state->status.permissions), mode);
              EXPECT_EQ(f.state->xattrs, s.xattrs);
            }
            if ((mode & 0200) == 0 && (word & 1)) {
              EXPECT_FALSE(f.state->unprotected_unheld);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(landed, 0);
  EXPECT_GT(refused, 0);
  sigset_t now;
  ::sigprocmask(SIG_BLOCK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGTERM));
}

// The same for the words of FAT and NTFS: whole, or the word as it was.
TEST(AttributeStore, AVolumesWordLandsWholeOrNotAtAll) {
  const std::uint16_t words[] = {0x00, 0x01, 0x02, 0x07, 0x20, 0x27};
  for (bool fat : {true, false}) {
    const char* get = fat ? "ioctl" : "fgetxattr";
    const char* set = fat ? "ioctl" : "fsetxattr";
    const std::pair<const char*, int> failures[] = {{"", 0}, {get, 1}, {set, fat ? 2 : 1}, {get, fat ? 3 : 2}};
    for (std::uint32_t before : {0x20u, 0x27u, 0x2821u}) {
      for (std::uint16_t word : words) {
        for (const auto& [call, nth] : failures) {
          SCOPED_TRACE(::testing::Message() << (fat ? "FAT" : "NTFS") << " word " << before << " to " << word
                                            << ", failing " << call << " " << nth);
          FileState s = fat ? Volumes::Vfat(before & 0x3F) : Volumes::Ntfs3g(before);
          if (nth) s.fail[call] = {nth, EIO};
          Subject f(s);
          if (SetAttributeWord(f.file, word)) {
            f.state->fail.clear();
            EXPECT_EQ(f.file.Read().word, word);
          } else {
            EXPECT_EQ(f.state->fat, s.fat);
            EXPECT_EQ(f.state->xattrs, s.xattrs);
          }
          EXPECT_FALSE(f.state->xattrs.contains(kDosAttribName));
        }
      }
    }
  }
}

// --- On real files: one descriptor from the check to the change.

// A real open file whose calls can be interrupted: something happens to
// the name between two steps, or a step fails.
class InterruptedFile final : public MetadataCalls {
 public:
  InterruptedFile(std::unique_ptr<MetadataFile> file, std::function<int(const std::string&)> before)
      : file_(std::move(file)), before_(std::move(before)) {}
  std::optional<FileStatus> Status(int* err) const override { return file_->Status(err); }
  std::optional<VolumeType> Volume(int* err) const override { return file_->Volume(err); }
  std::optional<std::string> GetExtendedAttribute(const std::string& a, int* err) const override {
    return file_->GetExtendedAttribute(a, err);
  }
  bool SetExtendedAttribute(const std::string& a, std::string_view v, int* err) override {
    return !Fails("fsetxattr", err) && file_->SetExtendedAttribute(a, v, err);
  }
  bool RemoveExtendedAttribute(const std::string& a, int* err) override {
    return !Fails("fremovexattr", err) && file_->RemoveExtendedAttribute(a, err);
  }
  bool SetPermissions(fs::perms p, int* err) override { return !Fails("fchmod", err) && file_->SetPermissions(p, err); }
  bool SetTimes(FileInstant a, FileInstant m, int* err) override {
    return !Fails("futimens", err) && file_->SetTimes(a, m, err);
  }
  std::optional<std::uint32_t> GetFatAttributes(int* err) const override { return file_->GetFatAttributes(err); }
  bool SetFatAttributes(std::uint32_t a, int* err) override { return file_->SetFatAttributes(a, err); }
  int Close() override { return file_->Close(); }

 private:
  bool Fails(const std::string& call, int* err) {
    const int e = before_(call);
    if (e != 0 && err) *err = e;
    return e != 0;
  }
  std::unique_ptr<MetadataFile> file_;
  std::function<int(const std::string&)> before_;
};

TEST(AttributeStore, AFileRenamedOverTheNameBetweenTwoStepsIsNotTouched) {
  ScratchDir dir;
  FileSystem files(dir.str());
  struct Case {
    const char* what;
    std::uint16_t word;
    const char* rename_before;  // the step before which "other" takes the name
    int fail_at_second;         // errno of a failure at the second such step
    unsigned opened_after;
  };
  const Case cases[] = {
      {"read-only, renamed before the attribute", 0x01, "fsetxattr", 0, 0444},
      {"read-only, renamed before the chmod", 0x01, "fchmod", 0, 0444},
      {"system, renamed before the attribute, then the chmod fails", 0x07, "fsetxattr", EIO, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("f", "first");
    dir.Write("other", "second");
    fs::permissions(dir / "f", Perms(0644));
    fs::permissions(dir / "other", Perms(0600));
    const std::optional<std::string> before = testing::ReadDosAttrib(dir / "other");
    int steps = 0;
    std::unique_ptr<MetadataFile> real = MetadataFile::Open(files, "f");
    ASSERT_NE(real, nullptr);
    const FileStatus opened = real->opened();
    auto before_step = [&](const std::string& call) {
      if (call == c.rename_before && steps++ == 0) fs::rename(dir / "other", dir / "f");
      if (call == "fchmod" && c.fail_at_second != 0) return c.fail_at_second;
      return 0;
    };
    AttributeFile file(std::make_unique<InterruptedFile>(std::move(real), before_step), opened);
    const bool ok = SetAttributeWord(file, c.word);
    EXPECT_EQ(ok, c.fail_at_second == 0);
    // The name now leads to "other", untouched; the first file got the
    // change (or, after the failure, is as it was).
    EXPECT_EQ(dir.Read("f"), "second");
    EXPECT_EQ(ModeBits(fs::status(dir / "f").permissions()), 0600u);
    EXPECT_EQ(testing::ReadDosAttrib(dir / "f"), before);
    ASSERT_TRUE(file.Refresh());
    EXPECT_EQ(ModeBits(file.status().permissions), c.opened_after);
    fs::permissions(dir / "f", Perms(0600));
    fs::remove(dir / "f");
  }
}

}  // namespace
}  // namespace kestryn
