/*
 * Checks how DOS attribute words are read and written, first as plain values, then on real files.
 * The value cases run table rows through ParseDosAttrib, UpdateDosAttrib and FormatDosAttrib. The
 * file cases share a fixture that makes a scratch folder and fixes the umask at 022; they act
 * through a FileSystem and check mode, attribute and times with direct system calls. The attribute
 * tables make a file per row and unlink it before the next. The last case, when run as root,
 * starts a copy of the binary as an ordinary user for the fixture's cases alone.
 */
#include "platform/posix/file_attributes.h"
#include "platform/testing/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace kestryn {
namespace {

// --- The value forms found in the wild

// A file server's blob, built byte by byte.
std::string Blob(std::string_view text, std::uint16_t version, std::uint32_t word, std::uint32_t flags = 1) {
  return testing::ServerDosAttrib(text, version, word, flags);
}

// One stored value and the word it must give; nullopt means the value holds no word that can be
// read, which is not the same as a word of 0.
struct ParseCase {
  const char* what;
  std::string value;
  std::optional<std::uint16_t> word;
};

TEST(DosAttribValue, EveryFormIsRead) {
  // Values with a NUL inside are built with an explicit length, since a plain literal would end at
  // the first NUL. The 32-bit row keeps the low sixteen bits: 0x10020 gives 0x0020. A bare "32" is
  // refused rather than taken as decimal or hex.
  const ParseCase cases[] = {
      {"text", "0x27", 0x27},
      {"text with NUL", std::string("0x6\0", 4), 0x06},
      {"zero", "0x0", 0x00},
      {"upper-case digits", "0x2A", 0x2A},
      {"upper-case X", "0X22", 0x22},
      {"word of 32 bits", "0x10020", 0x0020},
      {"empty", "", std::nullopt},
      {"no digits", "0x", std::nullopt},
      {"not hex", "0x2g", std::nullopt},
      {"decimal", "32", std::nullopt},
      {"blob v1", Blob("0x22", 1, 0x22), 0x22},
      {"blob v2", Blob("0x4", 2, 0x04), 0x04},
      {"blob v3", Blob("0x20", 3, 0x20), 0x20},
      {"blob v3, text trusted over a short record", Blob("0x2", 3, 0x2).substr(0, 8), 0x02},
      {"blob v4, empty text", Blob("", 4, 0x26), 0x26},
      {"blob v5, empty text", Blob("", 5, 0x02), 0x02},
      {"blob v5, word not valid", Blob("", 5, 0x02, 0x10), std::nullopt},
      {"blob of an unknown version", Blob("", 9, 0x02), std::nullopt},
      {"blob cut short", Blob("", 4, 0x26).substr(0, 10), std::nullopt},
      {"blob with levels that differ", std::string("\0\0\4\0\5\0\0\0\1\0\0\0\2\0\0\0", 16), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDosAttrib(c.value), c.word) << c.what;
  }
}

// Writing a word over a blob changes the attribute word (and the text where
// that holds one) and keeps every other byte, for each version read.
TEST(DosAttribValue, ABlobKeepsItsOtherFieldsWhenItsWordIsWritten) {
  // The value before, the word written over it, and the exact bytes expected after.
  struct Case {
    const char* what;
    std::string before;
    std::uint16_t word;
    std::string after;
  };
  // A text keeps at least the digits it had: 0x02 over "0x20" gives "0x02", while 0x27 over "0x0"
  // needs one digit more and gives "0x27". In the version 5 row the flags go from 0x10 to 0x11:
  // the bit for a valid word is added and the other one stays.
  const Case cases[] = {
      {"v1", Blob("0x20", 1, 0x20), 0x02, Blob("0x02", 1, 0x02)},
      {"v2", Blob("0x20", 2, 0x20), 0x07, Blob("0x07", 2, 0x07)},
      {"v3", Blob("0x20", 3, 0x20), 0x21, Blob("0x21", 3, 0x21)},
      {"v4, empty text", Blob("", 4, 0x20), 0x02, Blob("", 4, 0x02)},
      {"v5, empty text", Blob("", 5, 0x26), 0x00, Blob("", 5, 0x00)},
      // Digits as many as before: nothing after the text moves.
      {"text of eight digits", Blob("0x00000020", 3, 0x20), 0x27, Blob("0x00000027", 3, 0x27)},
      {"upper-case X kept", Blob("0X22", 3, 0x22), 0x01, Blob("0X01", 3, 0x01)},
      // A longer text moves version, level and record to their alignments.
      {"text grows", Blob("0x0", 3, 0x00), 0x27, Blob("0x27", 3, 0x27)},
      {"text grows, v1", Blob("0x1", 1, 0x01), 0x22, Blob("0x22", 1, 0x22)},
      {"text that holds no word kept", Blob("junk", 4, 0x20), 0x02, Blob("junk", 4, 0x02)},
      // The word written is now valid; other flags stay. Version 2 has no
      // such flag.
      {"v5 word not yet valid", Blob("", 5, 0x02, 0x10), 0x22, Blob("", 5, 0x22, 0x11)},
      {"v2 flags as they were", Blob("", 2, 0x20, 0x10), 0x02, Blob("", 2, 0x02, 0x10)},
      {"bits above the DOS word cleared", Blob("", 4, 0x10020), 0x02, Blob("", 4, 0x02)},
      // Not a blob: the text form, as for no value at all.
      {"text form", "0x27", 0x02, "0x2"},
      {"text form with NUL", std::string("0x6\0", 4), 0x20, "0x20"},
      {"garbage", "hidden", 0x02, "0x2"},
      {"unknown version", Blob("", 9, 0x02), 0x07, "0x7"},
      {"levels that differ", std::string("\0\0\4\0\5\0\0\0\1\0\0\0\2\0\0\0", 16), 0x02, "0x2"},
      {"cut short", Blob("", 4, 0x26).substr(0, 10), 0x02, "0x2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = UpdateDosAttrib(c.before, c.word);
    // The bytes are compared first, then read back, so a row fails as well when writer and reader
    // disagree on the same value.
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(ParseDosAttrib(got), c.word);
  }
  // With no value before, there is no form to keep and the plain text form is written.
  EXPECT_EQ(UpdateDosAttrib(std::nullopt, 0x21), "0x21");
}

// No padding to two digits: 7 is "0x7", not "0x07". Padding appears only where an existing blob's
// text already had the digits.
TEST(DosAttribValue, WrittenAsPlainLowerCaseHex) {
  EXPECT_EQ(FormatDosAttrib(0x00), "0x0");
  EXPECT_EQ(FormatDosAttrib(0x07), "0x7");
  EXPECT_EQ(FormatDosAttrib(0x27), "0x27");
  EXPECT_EQ(FormatDosAttrib(0x2f), "0x2f");
}

// --- Real files

class FileAttributesOnDisk : public ::testing::Test {
 protected:
  // The umask belongs to the whole process, so the old one is kept here and put back in TearDown;
  // the expected modes in the tables count on a known mask.
  void SetUp() override {
    dir_ = scratch_.str();
    files_ = std::make_unique<FileSystem>(dir_);
    old_umask_ = ::umask(022);
  }
  void TearDown() override { ::umask(old_umask_); }

  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  // Makes a file with the given contents, stored attribute and mode. The ASSERT macros here leave
  // only this helper, not the test that called it.
  void MakeFile(const std::string& name, mode_t mode, std::string_view contents = "",
                std::optional<std::string> xattr = std::nullopt) {
    // Created writable for its owner whatever the final mode is, so that the contents and the
    // attribute can be put in before a mode such as 0444 applies.
    int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    if (xattr) {
      ASSERT_EQ(::fsetxattr(fd, kDosAttribName, xattr->data(), xattr->size(), 0), 0) << name;
    }
    ::close(fd);
    // The mode is set by chmod, which the umask does not filter: 0664 stays 0664 even under 022,
    // where open would have made it 0644.
    ASSERT_EQ(::chmod(PathOf(name).c_str(), mode), 0);
  }

  mode_t ModeOf(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::stat(PathOf(name).c_str(), &st), 0);
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky.
    return st.st_mode & 07777;
  }

  // Reads the stored value past the code under test. An absent attribute and one longer than the
  // buffer both come back as nullopt.
  std::optional<std::string> XattrOf(const std::string& name) const {
    char buf[256];
    ssize_t n = ::getxattr(PathOf(name).c_str(), kDosAttribName, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    // Built from the length, as a blob has NUL bytes inside that must count in the comparison.
    return std::string(buf, static_cast<std::size_t>(n));
  }

  testing::ScratchDir scratch_;
  std::string dir_;
  std::unique_ptr<FileSystem> files_;
  mode_t old_umask_ = 0;
};

// A file's mode and stored value, the word set on it under the given umask, and the mode and value
// expected after.
struct SetCase {
  const char* what;
  mode_t mode_before;
  std::optional<std::string> xattr_before;
  std::uint16_t word;
  mode_t umask;
  mode_t mode_after;
  std::string xattr_after;
};

TEST_F(FileAttributesOnDisk, SetReplacesTheWordWhole) {
  // Read-only clears the write bits: 0664 becomes 0444. Taking it away gives write back to those
  // who can read, less the umask: 0440 under 002 becomes 0660, and 0400 under 022 becomes 0600. A
  // mode the owner can write already is left alone, so 0600 stays 0600 even under a umask of 000.
  const SetCase cases[] = {
      {"read-only", 0644, std::nullopt, 0x01, 022, 0444, "0x1"},
      {"system", 0644, std::nullopt, 0x07, 022, 0444, "0x7"},
      {"system, archived", 0664, "0x20", 0x27, 022, 0444, "0x27"},
      {"read-only, archived", 0644, std::nullopt, 0x21, 022, 0444, "0x21"},
      {"read-only and hidden", 0644, std::nullopt, 0x03, 022, 0444, "0x3"},
      {"hidden", 0644, "0x1", 0x02, 022, 0644, "0x2"},
      {"normal on hidden, system, read-only", 0444, "0x7", 0x00, 022, 0644, "0x0"},
      {"archive on read-only", 0444, "0x21", 0x20, 022, 0644, "0x20"},
      {"group write back as the umask allows", 0440, "0x1", 0x00, 002, 0660, "0x0"},
      {"system on a file already read-only", 0444, "0x1", 0x07, 022, 0444, "0x7"},
      {"hidden on a read-only file", 0400, "0x1", 0x02, 022, 0600, "0x2"},
      {"writable mode kept", 0600, "0x7", 0x20, 000, 0600, "0x20"},
      {"server blob v4 keeps its fields", 0644, Blob("", 4, 0x26), 0x20, 022, 0644, Blob("", 4, 0x20)},
      {"server blob v3 made read-only", 0644, Blob("0x20", 3, 0x20), 0x21, 022, 0444, Blob("0x21", 3, 0x21)},
      {"server blob v1 made normal", 0444, Blob("0x7", 1, 0x07), 0x00, 022, 0644, Blob("0x0", 1, 0x00)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is new in each round, because the loop unlinks it at its end; an ordinary user
    // could not open a leftover 0444 file for writing.
    MakeFile("f", c.mode_before, "x", c.xattr_before);
    ::umask(c.umask);
    // Starts at a value that is no errno, so the check below shows that success really writes 0.
    int err = -1;
    EXPECT_TRUE(SetAttributeWord(*files_, "f", c.word, &err));
    ::umask(022);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ModeOf("f"), c.mode_after) << std::oct << ModeOf("f");
    EXPECT_EQ(XattrOf("f"), c.xattr_after);
    // Reading the word back joins both halves: read-only comes from the mode just checked, the
    // other bits from the stored value.
    EXPECT_EQ(GetDosAttributes(*files_, "f"), c.word);
    ::chmod(PathOf("f").c_str(), 0600);
    ::unlink(PathOf("f").c_str());
  }
}

TEST_F(FileAttributesOnDisk, ReadOnlyRefusesWritingAndNormalAllowsItAgain) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes past every permission";
  MakeFile("f", 0644, "text");
  ASSERT_TRUE(SetAttributeWord(*files_, "f", 0x01));
  // The open must fail, so there is no descriptor to close, and errno is looked at before another
  // system call can change it.
  EXPECT_LT(::open(PathOf("f").c_str(), O_WRONLY), 0);
  EXPECT_EQ(errno, EACCES);
  ASSERT_TRUE(SetAttributeWord(*files_, "f", 0x00));
  int fd = ::open(PathOf("f").c_str(), O_WRONLY);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

TEST_F(FileAttributesOnDisk, VolumeLabelAndDirectoryBitsAreRefused) {
  MakeFile("f", 0644, "", "0x2");
  // The volume label bit, the directory bit, and the directory bit together with archive (0x10 +
  // 0x20 = 0x30): one allowed bit does not make the word acceptable.
  for (std::uint16_t word : {std::uint16_t{0x08}, std::uint16_t{0x10}, std::uint16_t{0x30}}) {
    int err = 0;
    EXPECT_FALSE(SetAttributeWord(*files_, "f", word, &err)) << word;
    EXPECT_EQ(err, EACCES);
  }
  // A refused word must leave the file as it was, so the check has to come before the mode or the
  // attribute is changed.
  EXPECT_EQ(ModeOf("f"), 0644u);
  EXPECT_EQ(XattrOf("f"), "0x2");
}

TEST_F(FileAttributesOnDisk, MissingNamesFail) {
  int err = 0;
  EXPECT_FALSE(SetAttributeWord(*files_, "nothing", 0x20, &err));
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(GetDosAttributes(*files_, "nothing"), std::nullopt);
  EXPECT_EQ(GetDosAttributes(*files_, ""), std::nullopt);
}

// A file's mode and stored value, and the word both ways of reading must give.
struct GetCase {
  const char* what;
  mode_t mode;
  std::optional<std::string> xattr;
  std::uint16_t word;
};

TEST_F(FileAttributesOnDisk, GetReadsPermissionsAndTheStoredWord) {
  // With no stored value the word is archive, 0x20, and a mode without write bits adds 1 to make
  // 0x21. A stored "0x0" is a value, though, and gives 0x00. From 0x3a the bits 0x10 and 0x08 are
  // dropped, which leaves 0x22.
  const GetCase cases[] = {
      {"no attribute: archive", 0644, std::nullopt, 0x20}, {"no attribute, no write bit", 0444, std::nullopt, 0x21},
      {"stored read-only ignored", 0644, "0x1", 0x00},     {"read-only from the mode", 0444, "0x20", 0x21},
      {"group write is not read-only", 0464, "0x0", 0x00}, {"trailing NUL", 0644, std::string("0x6\0", 4), 0x06},
      {"server blob v4", 0644, Blob("", 4, 0x22), 0x22},   {"server blob v3", 0444, Blob("0x27", 3, 0x27), 0x27},
      {"garbage: as if absent", 0644, "hidden", 0x20},     {"volume and directory bits not taken", 0644, "0x3a", 0x22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile("g", c.mode, "", c.xattr);
    EXPECT_EQ(GetDosAttributes(*files_, "g"), c.word);
    // The same word must come from the open file as from the name.
    auto file = OpenExistingFile(*files_, "g");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Attributes(), c.word);
    ::chmod(PathOf("g").c_str(), 0600);
    ::unlink(PathOf("g").c_str());
  }
}

TEST_F(FileAttributesOnDisk, DirectoryReadsAsDirectory) {
  ASSERT_EQ(::mkdir(PathOf("d").c_str(), 0755), 0);
  EXPECT_EQ(GetDosAttributes(*files_, "d"), 0x10);
}

TEST_F(FileAttributesOnDisk, OpenTakesReadOnlyFilesAndRefusesDirectories) {
  MakeFile("plain", 0644, "abc");
  MakeFile("locked", 0444, "abc");
  ASSERT_EQ(::mkdir(PathOf("dir").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0644), 0);

  auto plain = OpenExistingFile(*files_, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->writable());
  auto locked = OpenExistingFile(*files_, "locked");
  ASSERT_NE(locked, nullptr);
  // Root can open the 0444 file for writing, so this holds for an ordinary user only.
  if (::geteuid() != 0) {
    EXPECT_FALSE(locked->writable());
  }
  int err = 0;
  // Only regular files: a FIFO (which must not hold the program either) and
  // a device are not found.
  for (const char* other : {"fifo", "/dev/null"}) {
    EXPECT_EQ(OpenExistingFile(*files_, other, &err), nullptr) << other;
    EXPECT_EQ(err, ENOENT) << other;
  }
  EXPECT_EQ(OpenExistingFile(*files_, "dir", &err), nullptr);
  EXPECT_EQ(err, EISDIR);
  EXPECT_EQ(OpenExistingFile(*files_, "missing", &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  // For an empty name, and for a path that goes through a regular file, only the null result is
  // fixed, not the errno.
  EXPECT_EQ(OpenExistingFile(*files_, "", &err), nullptr);
  EXPECT_EQ(OpenExistingFile(*files_, "plain/x", &err), nullptr);
}

TEST_F(FileAttributesOnDisk, SizePastFourGigabytes) {
  MakeFile("small", 0644, std::string(1234, 'z'));
  EXPECT_EQ(OpenExistingFile(*files_, "small")->Size(), 1234u);
  MakeFile("big", 0644);
  // The size is past 2^32 (4,294,967,296); kept in 32 bits it would read as 705,032,827. Extending
  // with truncate writes no data, so the file takes hardly any disk space.
  ASSERT_EQ(::truncate(PathOf("big").c_str(), 5'000'000'123LL), 0);  // sparse
  EXPECT_EQ(OpenExistingFile(*files_, "big")->Size(), 5'000'000'123ULL);
}

// Takes the calendar's own numbers: struct tm counts years from 1900 and months from 0.
std::time_t LocalTime(int year, int month, int day, int hour = 0, int min = 0, int sec = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  // Lets mktime find out whether daylight saving time holds on that date; a fixed 0 would be an
  // hour off in summer in many zones.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(FileAttributesOnDisk, ZeroDateIsNewYear1980LocalTime) {
  MakeFile("f", 0444, "abc");  // a read-only file opens read-only and still takes it
  auto file = OpenExistingFile(*files_, "f");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->SetStamp(DosStamp{0, 0}));
  file->Close();
  struct stat st {};
  ASSERT_EQ(::stat(PathOf("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, LocalTime(1980, 1, 1));
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
  // What is read back differs from what was set: a date of 0 has month 0 and day 0, while 1
  // January 1980 is (1 << 5) | 1, which is 33.
  EXPECT_EQ(OpenExistingFile(*files_, "f")->Stamp(), (DosStamp{(1 << 5) | 1, 0}));
}

TEST_F(FileAttributesOnDisk, StampsOutsideTheDosRangeAreClamped) {
  struct Case {
    std::time_t mtime;
    DosStamp stamp;
  };
  // The date packs the years since 1980, the month and the day; the time packs hours, minutes and
  // seconds halved. So 2024 is 44 and 31 seconds become 15. Seven bits of year end at 127, which
  // is 2107, and a later time gives that year's last stamp.
  const Case cases[] = {
      {LocalTime(1975, 6, 1), {(1 << 5) | 1, 0}},
      {LocalTime(2024, 3, 9, 13, 45, 31), {(44 << 9) | (3 << 5) | 9, (13 << 11) | (45 << 5) | 15}},
      {LocalTime(2107, 12, 31, 23, 59, 58), {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}},
      {LocalTime(2150, 1, 1), {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}},
  };
  MakeFile("f", 0644);
  for (const auto& c : cases) {
    // Only the modification time is set; UTIME_OMIT leaves the access time as it is.
    struct timespec times[2] = {{0, UTIME_OMIT}, {c.mtime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("f").c_str(), times, 0), 0);
    EXPECT_EQ(OpenExistingFile(*files_, "f")->Stamp(), c.stamp) << c.mtime;
  }
}

// Root passes every permission check, which would hide a wrong order of
// steps; the cases above run once more as an ordinary user.
TEST(FileAttributesUnprivileged, SameCasesAsAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "already running unprivileged";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_FAIL() << "setpriv (util-linux) is needed";
  // A copy of this binary where the ordinary user can reach it, whatever
  // the permissions of the build tree.
  // Under /tmp, which every user can reach; the scratch folders of the run
  // go there too.
  testing::EnvGuard tmp("TMPDIR", "/tmp");
  // Declared after the environment guard, so it is made under the new TMPDIR and destroyed before
  // the guard is.
  testing::ScratchDir dir;
  ::chmod(dir.str().c_str(), 0755);
  const std::string exe = dir.str() + "/attribute_tests";
  std::error_code ec;
  std::filesystem::copy_file("/proc/self/exe", exe, ec);
  ASSERT_FALSE(ec) << ec.message();
  ::chmod(exe.c_str(), 0755);
  // The child does nothing but exec. Should that fail it leaves by _exit, so it never runs on into
  // the parent's tests. The filter names only the fixture's cases, so the copy does not start this
  // test again.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe.c_str(),
            "--gtest_filter=FileAttributesOnDisk.*", "--gtest_brief=1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by a signal has no exit code, so that is ruled out before the code is read; 127
  // is also what the child gives when the exec failed.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed; its output is above";
}

}  // namespace
}  // namespace kestryn
