/*
 * Checks the info report, the attribute texts and the calls that open files and set their words,
 * on real files in scratch folders. Most report tests store a word or a date first, then open the
 * file again through InfoOf and compare the console text. The expected strings are written out in
 * full, so column widths, leading blanks and CR LF line ends are part of what is checked.
 */
#include "filetools/dos_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/testing/test_support.h"

namespace kestryn {
namespace {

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

}  // namespace
}  // namespace kestryn
