/*
 * Checks the file metadata calls against what the system itself reports. The fixture makes files,
 * folders, FIFOs and links in a scratch folder with plain system calls; a test then changes or
 * reads them through MetadataFile or the free functions and compares with stat or getxattr, so a
 * wrong write cannot be hidden by an equally wrong read. Names reach the tested calls bare,
 * resolved against the scratch folder, while the plain calls need PathOf. The last two tests use
 * no files: they alter a signal handler and the creation mask, which belong to the whole process,
 * and put both back.
 */
#include "platform/posix/file_metadata.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/posix/file_system.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

class FileMetadata : public ::testing::Test {
 protected:
  // StatOf("/dev/null") below needs an absolute name to come through this join without the folder
  // in front, as a std::filesystem::path join leaves it.
  std::string PathOf(const std::string& name) const { return (scratch_ / name).string(); }

  void MakeFile(const std::string& name, mode_t mode, const std::string& contents = "") {
    scratch_.Write(name, contents);
    // The mode is set last and by chmod: a write may clear a set-user-ID bit, a 0444 file could
    // refuse the contents, and the creation mask does not touch chmod. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(::chmod(PathOf(name).c_str(), mode), 0);
  }

  // Follows links, so asking for a link gives the file it leads to. EXPECT is used because ASSERT
  // cannot return from a function that has a value.
  struct stat StatOf(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::stat(PathOf(name).c_str(), &st), 0) << name;
    return st;
  }

  // Whether the file system here keeps user extended attributes.
  bool HasUserAttributes() {
    MakeFile("probe", 0644);
    // Only a real write tells, since support depends on the file system that holds the scratch
    // folder.
    const bool ok = ::setxattr(PathOf("probe").c_str(), "user.probe", "1", 1, 0) == 0;
    ::unlink(PathOf("probe").c_str());
    return ok;
  }

  testing::ScratchDir scratch_;
  // Must stay after scratch_: it is built from that folder's path, and being destroyed first it
  // closes its directory descriptor before scratch_ goes.
  FileSystem files_{scratch_.str()};
};

TEST_F(FileMetadata, OpenTakesReadOnlyFilesAndRefusesEveryOtherKind) {
  MakeFile("plain", 0644, "abc");
  MakeFile("locked", 0444, "abc");
  ASSERT_EQ(::mkdir(PathOf("dir").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0644), 0);

  // The target is relative to the link's own folder, so it leads to the regular file "plain"; Open
  // must still refuse it, which shows that it judges the link and not its target.
  ASSERT_EQ(::symlink("plain", PathOf("link").c_str()), 0);

  auto plain = MetadataFile::Open(files_, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->opened().size, 3u);
  EXPECT_EQ(plain->opened().type, fs::file_type::regular);
  auto locked = MetadataFile::Open(files_, "locked");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->opened().permissions, static_cast<fs::perms>(0444));
  struct Case {
    const char* name;
    int err;
  };
  // A FIFO (which must not hold the program either), a device and a link
  // are not regular files: they are not opened at all.
  const Case refused[] = {{"fifo", kNotRegularFile}, {"/dev/null", kNotRegularFile},
                          {"link", kNotRegularFile}, {"dir", EISDIR},
                          {"missing", ENOENT},       {"", ENOENT},
                          {"plain/x", ENOTDIR}};
  for (const Case& c : refused) {
    // Starts at 0 for each name, so that a code left by the case before cannot pass for this one.
    int err = 0;
    EXPECT_EQ(MetadataFile::Open(files_, c.name, &err), nullptr) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
}

TEST_F(FileMetadata, SizePastFourGigabytes) {
  MakeFile("small", 0644, std::string(1234, 'z'));
  EXPECT_EQ(MetadataFile::Open(files_, "small")->Size(), 1234u);
  MakeFile("big", 0644);
  // Cut to 32 bits this size would read 705'032'827 (5'000'000'123 - 4'294'967'296). Extending by
  // truncate writes no data, so the test needs little disk space.
  ASSERT_EQ(::truncate(PathOf("big").c_str(), 5'000'000'123LL), 0);  // sparse
  EXPECT_EQ(MetadataFile::Open(files_, "big")->Size(), 5'000'000'123ULL);
}

TEST_F(FileMetadata, ModificationTimeToTheSecond) {
  MakeFile("f", 0444);  // opens read only, and still takes a time
  // The access time comes first, the modification time second. The 0.6 seconds show that the
  // fraction is dropped: rounding would give 1'700'000'001.
  const struct timespec before[2] = {{1'000'000'000, 0}, {1'700'000'000, 600'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("f").c_str(), before, 0), 0);
  auto file = MetadataFile::Open(files_, "f");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ModificationTime(), FileTime{seconds{1'700'000'000}});

  // The second time lies a day before the epoch and so is negative; the third is past
  // 2'147'483'647, the largest signed 32-bit count.
  for (const FileTime t :
       {FileTime{seconds{315'532'800}}, FileTime{seconds{-86'400}}, FileTime{seconds{4'102'444'800}}}) {
    ASSERT_TRUE(file->SetModificationTime(t)) << t.time_since_epoch().count();
    const struct stat st = StatOf("f");
    EXPECT_EQ(st.st_mtim.tv_sec, t.time_since_epoch().count());
    // The 600'000'000 nanoseconds set above must not survive beside the new seconds.
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1'000'000'000) << "the access time stays";
    // Read through the same descriptor, so the time must be fetched anew and not kept from the
    // opening.
    EXPECT_EQ(file->ModificationTime(), t);
  }
}

TEST_F(FileMetadata, StatusGivesTheKindAndThePermissionBits) {
  // The set-user-ID bit makes sure that all of 07777 is reported, not just the lower nine bits.
  MakeFile("f", 04751);
  ASSERT_EQ(::mkdir(PathOf("d").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(PathOf("p").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("f", PathOf("link").c_str()), 0);
  struct Case {
    const char* name;
    fs::file_type type;
    fs::perms permissions;
  };
  const Case cases[] = {
      {"f", fs::file_type::regular, static_cast<fs::perms>(04751)},
      {"d", fs::file_type::directory, static_cast<fs::perms>(0700)},
      {"p", fs::file_type::fifo, static_cast<fs::perms>(0600)},
      {"link", fs::file_type::regular, static_cast<fs::perms>(04751)},  // followed
      {"/dev/null", fs::file_type::character, static_cast<fs::perms>(StatOf("/dev/null").st_mode & 07777)},
  };
  for (const Case& c : cases) {
    const std::optional<FileStatus> st = StatusOf(files_, c.name);
    ASSERT_TRUE(st.has_value()) << c.name;
    EXPECT_EQ(st->type, c.type) << c.name;
    EXPECT_EQ(st->permissions, c.permissions) << c.name;
  }
  auto open = MetadataFile::Open(files_, "f");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Status()->permissions, static_cast<fs::perms>(04751));
  EXPECT_EQ(open->Status()->type, fs::file_type::regular);
  EXPECT_EQ(open->Status()->device, static_cast<std::uint64_t>(StatOf("f").st_dev));

  // The last name uses a regular file as a folder. The reasons differ, so only a nonzero code is
  // asked for.
  for (const char* missing : {"missing", "", "f/x"}) {
    int err = 0;
    EXPECT_EQ(StatusOf(files_, missing, &err), std::nullopt) << missing;
    EXPECT_NE(err, 0) << missing;
  }
}

TEST_F(FileMetadata, SetPermissionsReplacesTheBits) {
  MakeFile("f", 0644);
  // After 0000 the file can still be changed, because chmod asks for ownership and not for write
  // permission. The set-group-ID bit in 02640 stays only if the user is in the file's group or is
  // privileged.
  for (mode_t mode : {0444, 0600, 0000, 0755, 02640}) {
    ASSERT_TRUE(SetPermissions(files_, "f", static_cast<fs::perms>(mode))) << std::oct << mode;
    EXPECT_EQ(StatOf("f").st_mode & 07777, mode) << std::oct << mode;
  }
  // A name as the user typed it, relative to the process's directory too.
  FileSystem here;
  ASSERT_TRUE(SetPermissions(here, PathOf("f"), static_cast<fs::perms>(0640)));
  EXPECT_EQ(StatOf("f").st_mode & 07777, 0640u);
  int err = 0;
  EXPECT_FALSE(SetPermissions(files_, "missing", fs::perms::owner_all, &err));
  EXPECT_EQ(err, ENOENT);
}

TEST_F(FileMetadata, ExtendedAttributesAsRawBytes) {
  if (!HasUserAttributes()) GTEST_SKIP() << "no user extended attributes here";
  MakeFile("f", 0644);
  const std::string name = "user.test";
  int err = 0;
  // A missing attribute gives no value and ENODATA, unlike an attribute that is present but empty,
  // which gives an empty string below.
  EXPECT_EQ(GetExtendedAttribute(files_, "f", name, &err), std::nullopt);
  EXPECT_EQ(err, ENODATA);

  // NULs and every byte kept; longer than a first read takes.
  std::string value;
  // As 7 is odd, any 256 steps in a row pass through every byte value once; i = 37 gives 259,
  // which is stored as 3.
  for (int i = 0; i < 1000; ++i) value.push_back(static_cast<char>(i * 7));
  // The length 3 is needed, or the string would end at its first NUL. The empty value comes last:
  // it must replace 1000 bytes, and the check after the loop expects to find it.
  for (const std::string& v : {std::string("0x27"), std::string("\0\1\0", 3), value, std::string()}) {
    ASSERT_TRUE(SetExtendedAttribute(files_, "f", name, v)) << v.size();
    EXPECT_EQ(GetExtendedAttribute(files_, "f", name), v) << v.size();
    EXPECT_EQ(MetadataFile::Open(files_, "f")->GetExtendedAttribute(name), v) << v.size();
    char buf[2000];
    const ssize_t n = ::getxattr(PathOf("f").c_str(), name.c_str(), buf, sizeof buf);
    // Zero is a valid length here, that of the empty value; only a negative result is a failure.
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), v);
  }

  // Through the process's directory, and through a link.
  FileSystem here;
  EXPECT_EQ(GetExtendedAttribute(here, PathOf("f"), name), std::string());
  ASSERT_EQ(::symlink("f", PathOf("link").c_str()), 0);
  // Linux allows no user attributes on a link itself, so this succeeds only by reaching "f".
  ASSERT_TRUE(SetExtendedAttribute(files_, "link", name, "via link"));
  EXPECT_EQ(GetExtendedAttribute(files_, "f", name), "via link");

  ASSERT_TRUE(RemoveExtendedAttribute(files_, "f", name));
  EXPECT_EQ(GetExtendedAttribute(files_, "f", name, &err), std::nullopt);
  EXPECT_EQ(err, ENODATA);
  EXPECT_EQ(MetadataFile::Open(files_, "f")->GetExtendedAttribute(name, &err), std::nullopt);
  EXPECT_EQ(err, ENODATA);
  EXPECT_FALSE(RemoveExtendedAttribute(files_, "f", name, &err));
  EXPECT_EQ(err, ENODATA);
  EXPECT_FALSE(SetExtendedAttribute(files_, "missing", name, "x", &err));
  EXPECT_EQ(err, ENOENT);
}

TEST_F(FileMetadata, BothTimesSetAtOnceOnTheDescriptor) {
  MakeFile("f", 0444);
  auto file = MetadataFile::Open(files_, "f");
  ASSERT_NE(file, nullptr);
  // The odd 123 nanoseconds show that this call keeps fractions, where SetModificationTime works
  // in whole seconds.
  const FileInstant access{std::chrono::seconds{1'000'000'000} + std::chrono::nanoseconds{123}};
  const FileInstant modified{std::chrono::seconds{315'532'800}};
  ASSERT_TRUE(file->SetTimes(access, modified));
  const struct stat st = StatOf("f");
  EXPECT_EQ(st.st_atim.tv_sec, 1'000'000'000);
  EXPECT_EQ(st.st_atim.tv_nsec, 123);
  EXPECT_EQ(st.st_mtim.tv_sec, 315'532'800);
  EXPECT_EQ(file->Status()->access_time, access);
  EXPECT_EQ(file->Status()->modification_time, modified);
}

// The descriptor's changes reach the file opened, whatever the name leads
// to meanwhile.
TEST_F(FileMetadata, ChangesGoToTheOpenFileNotTheName) {
  MakeFile("f", 0644);
  MakeFile("other", 0600);
  auto file = MetadataFile::Open(files_, "f");
  ASSERT_NE(file, nullptr);
  // The name "f" now leads to the 0600 file; the file first opened has lost its only name and
  // lives on through the descriptor alone.
  ASSERT_EQ(::rename(PathOf("other").c_str(), PathOf("f").c_str()), 0);
  ASSERT_TRUE(file->SetPermissions(static_cast<fs::perms>(0444)));
  EXPECT_EQ(StatOf("f").st_mode & 07777, 0600u);
  EXPECT_EQ(file->Status()->permissions, static_cast<fs::perms>(0444));
}

TEST_F(FileMetadata, TheVolumeAndTheFatCallsElsewhere) {
  MakeFile("f", 0644);
  auto file = MetadataFile::Open(files_, "f");
  ASSERT_NE(file, nullptr);
  const std::optional<VolumeType> volume = file->Volume();
  ASSERT_TRUE(volume.has_value());
  EXPECT_NE(volume->magic, 0u);
  EXPECT_FALSE(volume->name.empty()) << "the mount table names the scratch folder's file system";
  EXPECT_EQ(MountTypeOf(file->opened().device), volume->name);
  // On a volume of this type the FAT calls may work, so the refusal is checked only on others;
  // ENOTTY is the system's answer to a request the file does not support.
  if (volume->magic != volume_magic::kMsdos) {
    int err = 0;
    EXPECT_EQ(file->GetFatAttributes(&err), std::nullopt);
    EXPECT_EQ(err, ENOTTY);
    EXPECT_FALSE(file->SetFatAttributes(0x21, &err));
    EXPECT_EQ(err, ENOTTY);
  }
  // The shift leaves 2^44 - 1, a device number no mount is expected to have; an unknown device
  // gives an empty name, not an error.
  EXPECT_EQ(MountTypeOf(~std::uint64_t{0} >> 20), "");
}

// This is the type a signal handler may portably write while the interrupted code reads it.
volatile sig_atomic_t g_usr1_seen = 0;

TEST(EndingSignalsWait, ASignalArrivesOnceTheMomentIsOver) {
  struct sigaction note {
  }, old{};
  note.sa_handler = [](int) { g_usr1_seen = 1; };
  sigemptyset(&note.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &note, &old), 0);
  // Cleared so that a repeated run in the same process does not start with the 1 of the run
  // before.
  g_usr1_seen = 0;
  {
    EndingSignalsWait wait;
    ::raise(SIGUSR1);
    // An unblocked signal would have run its handler before raise returned, so 0 here means it is
    // being held back.
    EXPECT_EQ(g_usr1_seen, 0);
  }
  // The end of the block destroyed the guard, and the held signal must have been delivered by
  // then, not lost.
  EXPECT_EQ(g_usr1_seen, 1);
  ::sigaction(SIGUSR1, &old, nullptr);
}

TEST(FileCreationMask, ReadWithoutChangingIt) {
  const mode_t old = ::umask(027);
  EXPECT_EQ(FileCreationMask(), static_cast<fs::perms>(027));
  // The system reads the mask only by setting another, so a second read shows that the first put
  // 027 back.
  EXPECT_EQ(FileCreationMask(), static_cast<fs::perms>(027));
  EXPECT_EQ(SetFileCreationMask(static_cast<fs::perms>(002)), static_cast<fs::perms>(027));
  // Restores the process's own mask and, from the value replaced, checks that 002 had taken
  // effect.
  EXPECT_EQ(::umask(old), 002u);
}

}  // namespace
}  // namespace kestryn
