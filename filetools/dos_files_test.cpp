#include "filetools/dos_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "filetools/test_support.h"

namespace kestryn {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(AttributeText, ChosenByTheWholeWord) {
  struct Case {
    std::uint16_t word;
    std::string_view text;
  };
  const Case cases[] = {
      {0x00, "This file is a normal file."},
      {0x01, "This file is a read-only file."},
      {0x02, "This file is a hidden file."},
      {0x04, "This file is a system file."},
      {0x07, " This file is read-only & hidden"},
      {0x08, " This is a volume label - not a file."},
      {0x10, " This is a directory - not a file."},
      {0x20, "This is a normal, archived file."},
      {0x21, "file is read-only, archived file"},
      {0x22, "This is a hidden, archived file."},
      {0x24, "File is a system, archived file."},
      {0x27, "File is system file."},
      // Combinations are not looked at bit by bit.
      {0x03, " Invalid entry returned.."},
      {0x05, " Invalid entry returned.."},
      {0x06, " Invalid entry returned.."},
      {0x23, " Invalid entry returned.."},
      {0x30, " Invalid entry returned.."},
      {0x3F, " Invalid entry returned.."},
      {0x120, " Invalid entry returned.."},
  };
  for (const auto& c : cases) EXPECT_EQ(AttributeText(c.word), c.text) << std::hex << c.word;
}

// Info through the console, as the programs show it.
std::string InfoOf(const TempDir& dir, const std::string& name) {
  StringSink sink;
  StreamConsole console(sink);
  ScriptedBytes no_keys("");
  Keyboard keys(no_keys, false);
  FileSystem files(dir.path().string());
  InOut io(keys, console, files);
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, name);
  if (file == nullptr) {
    ADD_FAILURE() << name << " does not open";
    return {};
  }
  ShowFileInfo(io, name, *file);
  CloseCheckedFile(file);
  return sink.text();
}

struct InfoCase {
  const char* what;
  std::size_t size;
  std::optional<std::uint16_t> word;  // nothing: the file as created
  std::string report;               // after the year line
};

TEST(ShowFileInfo, ReportsOnRealFiles) {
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
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("f.txt", std::string(c.size, 'q'));
    if (c.word) {
      ASSERT_TRUE(SetAttributeWord(FileSystem(dir.path().string()), "f.txt", *c.word));
    }
    std::string info = InfoOf(dir, "f.txt");
    ASSERT_GE(info.size(), 31u);
    EXPECT_EQ(info.substr(0, 19), "Year of the file ->");
    EXPECT_EQ(info.substr(31), c.report);
    fs::permissions(dir / "f.txt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(dir / "f.txt");
  }
}

TEST(ShowFileInfo, YearOfAFreshFileAndOfAZeroedDate) {
  TempDir dir;
  dir.Write("f", "abc");
  std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  std::string year = std::to_string(static_cast<int>(today.year()));
  std::string info = InfoOf(dir, "f");
  EXPECT_EQ(info.substr(0, 31), "Year of the file ->      " + year.substr(0, 4) + "\r\n");

  FileSystem files(dir.path().string());
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, "f");
  ASSERT_TRUE(ZeroFileDate(*file));
  CloseCheckedFile(file);
  EXPECT_EQ(InfoOf(dir, "f").substr(0, 31), "Year of the file ->      1980\r\n");
}

TEST(ShowFileInfo, SizeBeyondThirtyTwoBits) {
  TempDir dir;
  dir.Write("big", "");
  fs::resize_file(dir / "big", 4'294'967'296ULL + 17);  // sparse
  EXPECT_NE(InfoOf(dir, "big").find("The file's size is ->4294967313\r\n"), std::string::npos);
}

TEST(OpenExistingFile, AcceptsReadOnlyFilesAndRefusesTheRest) {
  TempDir dir;
  dir.Write("locked", "x");
  fs::permissions(dir / "locked", fs::perms::owner_read);
  fs::create_directory(dir / "sub");
  FileSystem files(dir.path().string());
  EXPECT_NE(OpenExistingFile(files, "locked"), nullptr);
  for (std::string name : {"missing", "sub", "", "locked/x", "no/such/dir"}) {
    EXPECT_EQ(OpenExistingFile(files, name), nullptr) << name;
  }
}

TEST(SetAttributeWord, NormalMakesAHiddenSystemReadOnlyFileWritableInOneCall) {
  TempDir dir;
  dir.Write("f", "x");
  FileSystem files(dir.path().string());
  ASSERT_TRUE(SetAttributeWord(files, "f", dos_attr::kSystemFile));
  EXPECT_EQ(GetDosAttributes(files, "f"), 0x07);
  constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  EXPECT_EQ(fs::status(dir / "f").permissions() & kWrite, fs::perms::none);
  ASSERT_TRUE(SetAttributeWord(files, "f", dos_attr::kNormal));
  EXPECT_EQ(GetDosAttributes(files, "f"), 0x00);
  EXPECT_NE(fs::status(dir / "f").permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
}  // namespace kestryn
