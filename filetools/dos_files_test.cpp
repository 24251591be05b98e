#include "filetools/dos_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

#include "platform/posix/file_system.h"
#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

using testing::LocalTime;

using testing::ScratchDir;
namespace fs = std::filesystem;

// Info through the console, as the programs show it.
std::string InfoOf(const ScratchDir& dir, const std::string& name) {
  testing::LineConsole console("", dir.str());
  std::unique_ptr<AttributeFile> file = OpenExistingFile(console.files(), name);
  // An ASSERT macro cannot be used in a function that returns a value, so the failure is recorded
  // and an empty report goes back to the caller.
  if (file == nullptr) {
    ADD_FAILURE() << name << " does not open";
    return {};
  }
  ShowFileInfo(console.io(), name, *file);
  CloseCheckedFile(file);
  return console.output();
}

struct InfoCase {
  const char* what;
  std::size_t size;
  std::optional<std::uint16_t> word;  // nothing: the file as created
  std::string report;                 // after the year line
};

TEST(ShowFileInfo, ReportsOnRealFiles) {
  // kSystemFile reads back as 0007, so it selects the text for 0x07, not the one for 0x04. The
  // size 1234567 has seven digits and so outgrows its six columns instead of being cut.
  const InfoCase cases[] = {
      {"archived file of 1234 bytes", 1234, std::nullopt,
       "The file's size is ->  1234\r\nThe attribute number of file ->0020\r\nThis is a normal, archived file."},
      {"system", 5, dos_attr::kSystemFile,
       "The file's size is ->     5\r\nThe attribute number of file ->0007\r\n This file is read-only & hidden"},
      {"system, archived", 0, 0x27,
       "The file's size is ->     0\r\nThe attribute number of file ->0027\r\nFile is system file."},
      {"read-only, archived", 99, 0x21,
       "The file's size is ->    99\r\nThe attribute number of file ->0021\r\nfile is read-only, archived file"},
      {"read-only and hidden", 1, 0x03,
       "The file's size is ->     1\r\nThe attribute number of file ->0003\r\n Invalid entry returned.."},
      {"hidden", 1234567, dos_attr::kHidden,
       "The file's size is ->1234567\r\nThe attribute number of file ->0002\r\nThis file is a hidden file."},
      {"normal", 2, dos_attr::kNormal,
       "The file's size is ->     2\r\nThe attribute number of file ->0000\r\nThis file is a normal file."},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("f.txt", std::string(c.size, 'q'));
    if (c.word) {
      ASSERT_TRUE(SetAttributeWord(FileSystem(dir.path().string()), "f.txt", *c.word));
    }
    std::string info = InfoOf(dir, "f.txt");
    // The year line takes 31 characters: 19 of label, 10 of number and CR LF. Without this check,
    // substr(31) would throw on a shorter report.
    ASSERT_GE(info.size(), 31u);
    EXPECT_EQ(info.substr(0, 19), "Year of the file ->");
    EXPECT_EQ(info.substr(31), c.report);
    // The next case needs a newly created file: one without a word of its own would otherwise
    // report the word stored in this round.
    fs::permissions(dir / "f.txt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(dir / "f.txt");
  }
}

// What Info says of a file after its attribute word is set: the word in four
// hex digits, then the text chosen by the whole word (a combination no text
// names is not read bit by bit).
TEST(ShowFileInfo, TheAttributeLinesSayTheFilesWholeWord) {
  struct Case {
    std::uint16_t word;
    std::string_view hex;
    std::string_view text;
  };
  const Case cases[] = {
      {0x00, "0000", "This file is a normal file."},      {0x01, "0001", "This file is a read-only file."},
      {0x02, "0002", "This file is a hidden file."},      {0x04, "0004", "This file is a system file."},
      {0x07, "0007", " This file is read-only & hidden"}, {0x20, "0020", "This is a normal, archived file."},
      {0x21, "0021", "file is read-only, archived file"}, {0x22, "0022", "This is a hidden, archived file."},
      {0x24, "0024", "File is a system, archived file."}, {0x27, "0027", "File is system file."},
      {0x03, "0003", " Invalid entry returned.."},        {0x05, "0005", " Invalid entry returned.."},
      {0x06, "0006", " Invalid entry returned.."},        {0x23, "0023", " Invalid entry returned.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hex));
    ScratchDir dir;
    dir.Write("f", "abc");
    ASSERT_TRUE(SetAttributeWord(FileSystem(dir.str()), "f", c.word));
    const std::string want = "The attribute number of file ->" + std::string(c.hex) + "\r\n" + std::string(c.text);
    const std::string info = InfoOf(dir, "f");
    // Guards the subtraction below, which is unsigned and would wrap if the report were shorter
    // than the wanted end.
    ASSERT_GE(info.size(), want.size());
    // Comparing the very end also proves that nothing, not even a line end, follows the attribute
    // text.
    EXPECT_EQ(info.substr(info.size() - want.size()), want);
  }
}

// Words no regular file carries: a volume label, a directory, and
// combinations with those bits or with bits DOS has no meaning for.
TEST(AttributeText, WordsNoRegularFileCarries) {
  EXPECT_EQ(AttributeText(0x08), " This is a volume label - not a file.");
  EXPECT_EQ(AttributeText(0x10), " This is a directory - not a file.");
  // 0x120 is the archive bit 0x20 plus 0x100; a lookup that kept only the low byte would wrongly
  // call it an archived file.
  for (std::uint16_t word : std::initializer_list<std::uint16_t>{0x30, 0x3F, 0x120}) {
    EXPECT_EQ(AttributeText(word), " Invalid entry returned..") << std::hex << word;
  }
}

TEST(ShowFileInfo, YearOfAFreshFileAndOfAZeroedDate) {
  ScratchDir dir;
  dir.Write("f", "abc");
  std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  std::string year = std::to_string(static_cast<int>(today.year()));
  std::string info = InfoOf(dir, "f");
  // Six blanks and a four-digit year fill the ten columns, and CR LF brings the line to 31
  // characters.
  EXPECT_EQ(info.substr(0, 31), "Year of the file ->      " + year.substr(0, 4) + "\r\n");

  FileSystem files(dir.path().string());
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, "f");
  ASSERT_TRUE(ZeroFileDate(*file));
  // Closed before InfoOf opens the file again, so the year below is read back from the file and
  // not from this handle.
  CloseCheckedFile(file);
  EXPECT_EQ(InfoOf(dir, "f").substr(0, 31), "Year of the file ->      1980\r\n");
}

TEST(ShowFileInfo, SizeBeyondThirtyTwoBits) {
  ScratchDir dir;
  dir.Write("big", "");
  // 2^32 + 17 is 4294967313; a size cut to 32 bits would show as 17.
  fs::resize_file(dir / "big", 4'294'967'296ULL + 17);  // sparse
  EXPECT_NE(InfoOf(dir, "big").find("The file's size is ->4294967313\r\n"), std::string::npos);
}

TEST(OpenExistingFile, AcceptsReadOnlyFilesAndRefusesTheRest) {
  ScratchDir dir;
  dir.Write("locked", "x");
  // Only the owner's read permission is left, so opening must not depend on being allowed to
  // write.
  fs::permissions(dir / "locked", fs::perms::owner_read);
  fs::create_directory(dir / "sub");
  FileSystem files(dir.path().string());
  EXPECT_NE(OpenExistingFile(files, "locked"), nullptr);
  // Besides absent paths this covers a directory, an empty name and a path that goes through a
  // regular file as if it were a folder.
  for (std::string name : {"missing", "sub", "", "locked/x", "no/such/dir"}) {
    EXPECT_EQ(OpenExistingFile(files, name), nullptr) << name;
  }
}

TEST(SetAttributeWord, NormalMakesAHiddenSystemReadOnlyFileWritableInOneCall) {
  ScratchDir dir;
  dir.Write("f", "x");
  FileSystem files(dir.path().string());
  ASSERT_TRUE(SetAttributeWord(files, "f", dos_attr::kSystemFile));
  EXPECT_EQ(GetDosAttributes(files, "f"), 0x07);
  constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // A read-only word has to show in the host's permissions too: no write bit is left for owner,
  // group or others.
  EXPECT_EQ(fs::status(dir / "f").permissions() & kWrite, fs::perms::none);
  // One call must lift the write protection and clear the hidden and system bits together; the
  // word read back is then 0x00, not a remainder of 0x07.
  ASSERT_TRUE(SetAttributeWord(files, "f", dos_attr::kNormal));
  EXPECT_EQ(GetDosAttributes(files, "f"), 0x00);
  EXPECT_NE(fs::status(dir / "f").permissions() & fs::perms::owner_write, fs::perms::none);
}

// --- The attribute word and the date on real files

// A file server's blob, built byte by byte.
std::string Blob(std::string_view text, std::uint16_t version, std::uint32_t word, std::uint32_t flags = 1) {
  return testing::ServerDosAttrib(text, version, word, flags);
}

fs::perms Perms(unsigned mode) { return static_cast<fs::perms>(mode); }

// Whether this process writes to a file whatever its permissions say, as
// root does.
bool WritesPastPermissions() {
  ScratchDir dir;
  dir.Write("probe", "");
  fs::permissions(dir / "probe", Perms(0444));
  return std::ofstream(dir / "probe", std::ios::app).is_open();
}

class FileAttributesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = std::make_unique<FileSystem>(scratch_.str());
    old_umask_ = SetFileCreationMask(Perms(022));
  }
  void TearDown() override { SetFileCreationMask(old_umask_); }

  fs::path PathOf(const std::string& name) const { return scratch_ / name; }

  void MakeFile(const std::string& name, unsigned mode, const std::string& contents = "",
                std::optional<std::string> xattr = std::nullopt) {
    scratch_.Write(name, contents);
    if (xattr) {
      ASSERT_TRUE(testing::WriteDosAttrib(PathOf(name), *xattr)) << name;
    }
    fs::permissions(PathOf(name), Perms(mode));
  }

  unsigned ModeOf(const std::string& name) const {
    return static_cast<unsigned>(fs::status(PathOf(name)).permissions() & fs::perms::mask);
  }

  std::optional<std::string> XattrOf(const std::string& name) const { return testing::ReadDosAttrib(PathOf(name)); }

  void Remove(const std::string& name) const {
    fs::permissions(PathOf(name), Perms(0600));
    fs::remove(PathOf(name));
  }

  ScratchDir scratch_;
  std::unique_ptr<FileSystem> files_;
  fs::perms old_umask_{};
};

struct SetCase {
  const char* what;
  unsigned mode_before;
  std::optional<std::string> xattr_before;
  std::uint16_t word;
  unsigned umask;
  unsigned mode_after;
  std::string xattr_after;
};

TEST_F(FileAttributesOnDisk, SetReplacesTheWordWhole) {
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
    MakeFile("f", c.mode_before, "x", c.xattr_before);
    SetFileCreationMask(Perms(c.umask));
    int err = -1;
    EXPECT_TRUE(SetAttributeWord(*files_, "f", c.word, &err));
    SetFileCreationMask(Perms(022));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ModeOf("f"), c.mode_after) << std::oct << ModeOf("f");
    EXPECT_EQ(XattrOf("f"), c.xattr_after);
    EXPECT_EQ(GetDosAttributes(*files_, "f"), c.word);
    Remove("f");
  }
}

TEST_F(FileAttributesOnDisk, ReadOnlyRefusesWritingAndNormalAllowsItAgain) {
  if (WritesPastPermissions()) GTEST_SKIP() << "root writes past every permission";
  MakeFile("f", 0644, "text");
  ASSERT_TRUE(SetAttributeWord(*files_, "f", 0x01));
  EXPECT_FALSE(std::ofstream(PathOf("f"), std::ios::app).is_open());
  ASSERT_TRUE(SetAttributeWord(*files_, "f", 0x00));
  EXPECT_TRUE(std::ofstream(PathOf("f"), std::ios::app).is_open());
}

TEST_F(FileAttributesOnDisk, VolumeLabelAndDirectoryBitsAreRefused) {
  MakeFile("f", 0644, "", "0x2");
  for (std::uint16_t word : {std::uint16_t{0x08}, std::uint16_t{0x10}, std::uint16_t{0x30}}) {
    int err = 0;
    EXPECT_FALSE(SetAttributeWord(*files_, "f", word, &err)) << word;
    EXPECT_EQ(err, EACCES);
  }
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

struct GetCase {
  const char* what;
  unsigned mode;
  std::optional<std::string> xattr;
  std::uint16_t word;
};

TEST_F(FileAttributesOnDisk, GetReadsPermissionsAndTheStoredWord) {
  const GetCase cases[] = {
      {"no attribute: archive", 0644, std::nullopt, 0x20}, {"no attribute, no write bit", 0444, std::nullopt, 0x21},
      {"stored read-only read", 0644, "0x1", 0x01},        {"read-only from the mode", 0444, "0x20", 0x21},
      {"group write is not read-only", 0464, "0x0", 0x00}, {"trailing NUL", 0644, std::string("0x6\0", 4), 0x06},
      {"server blob v4", 0644, Blob("", 4, 0x22), 0x22},   {"server blob v3", 0444, Blob("0x27", 3, 0x27), 0x27},
      {"garbage: as if absent", 0644, "hidden", 0x20},     {"volume and directory bits not taken", 0644, "0x3a", 0x22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile("g", c.mode, "", c.xattr);
    EXPECT_EQ(GetDosAttributes(*files_, "g"), c.word);
    auto file = OpenExistingFile(*files_, "g");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Attributes(), c.word);
    Remove("g");
  }
}

TEST_F(FileAttributesOnDisk, DirectoryReadsAsDirectory) {
  ASSERT_TRUE(fs::create_directory(PathOf("d")));
  EXPECT_EQ(GetDosAttributes(*files_, "d"), 0x10);
}

TEST_F(FileAttributesOnDisk, OpenTakesReadOnlyFilesAndRefusesDirectories) {
  MakeFile("plain", 0644, "abc");
  MakeFile("locked", 0444, "abc");
  ASSERT_TRUE(fs::create_directory(PathOf("dir")));

  auto plain = OpenExistingFile(*files_, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Size(), 3u);
  auto locked = OpenExistingFile(*files_, "locked");
  ASSERT_NE(locked, nullptr);
  int err = 0;
  // Only regular files: a device is not one, and is not called missing.
  EXPECT_EQ(OpenExistingFile(*files_, "/dev/null", &err), nullptr);
  EXPECT_EQ(err, kNotRegularFile);
  EXPECT_EQ(OpenExistingFile(*files_, "dir", &err), nullptr);
  EXPECT_EQ(err, EISDIR);
  EXPECT_EQ(OpenExistingFile(*files_, "missing", &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(OpenExistingFile(*files_, "", &err), nullptr);
  EXPECT_EQ(OpenExistingFile(*files_, "plain/x", &err), nullptr);
}

TEST_F(FileAttributesOnDisk, ZeroDateIsNewYear1980LocalTime) {
  MakeFile("f", 0444, "abc");  // a read-only file opens read-only and still takes it
  auto file = OpenExistingFile(*files_, "f");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(ZeroFileDate(*file));
  file->Close();
  const auto mtime = std::chrono::file_clock::to_sys(fs::last_write_time(PathOf("f")));
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(mtime), LocalTime(1980, 1, 1));
  EXPECT_EQ(mtime - std::chrono::floor<std::chrono::seconds>(mtime), std::chrono::seconds{0});
  EXPECT_EQ(OpenExistingFile(*files_, "f")->Stamp(), (DosStamp{(1 << 5) | 1, 0}));
}

TEST_F(FileAttributesOnDisk, StampsOutsideTheDosRangeAreClamped) {
  struct Case {
    std::chrono::sys_seconds mtime;
    DosStamp stamp;
  };
  const Case cases[] = {
      {LocalTime(1975, 6, 1), {(1 << 5) | 1, 0}},
      {LocalTime(2024, 3, 9, 13, 45, 31), {(44 << 9) | (3 << 5) | 9, (13 << 11) | (45 << 5) | 15}},
      {LocalTime(2107, 12, 31, 23, 59, 58), {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}},
      {LocalTime(2150, 1, 1), {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}},
  };
  MakeFile("f", 0644);
  for (const auto& c : cases) {
    fs::last_write_time(PathOf("f"), std::chrono::file_clock::from_sys(c.mtime));
    EXPECT_EQ(OpenExistingFile(*files_, "f")->Stamp(), c.stamp) << c.mtime.time_since_epoch().count();
  }
}

// Root passes every permission check, which would hide a wrong order of
// steps; the cases above run once more as an ordinary user.
TEST(FileAttributesUnprivileged, SameCasesAsAnOrdinaryUser) {
  if (!WritesPastPermissions()) GTEST_SKIP() << "already running unprivileged";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_FAIL() << "setpriv (util-linux) is needed";
  // A copy of this binary where the ordinary user can reach it, whatever
  // the permissions of the build tree.
  // Under /tmp, which every user can reach; the scratch folders of the run
  // go there too.
  testing::EnvGuard tmp("TMPDIR", "/tmp");
  ScratchDir dir;
  fs::permissions(dir.path(), Perms(0755));
  const fs::path exe = dir / "attribute_tests";
  std::error_code ec;
  fs::copy_file("/proc/self/exe", exe, ec);
  ASSERT_FALSE(ec) << ec.message();
  fs::permissions(exe, Perms(0755));
  const std::string command = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups '" + exe.string() +
                              "' '--gtest_filter=FileAttributesOnDisk.*' --gtest_brief=1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "the unprivileged run failed; its output is above";
}

}  // namespace
}  // namespace kestryn
