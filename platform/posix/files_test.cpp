#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

class FilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { files_ = std::make_unique<FileSystem>(dir_.str()); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  testing::ScratchDir dir_;
  std::unique_ptr<FileSystem> files_;
};

// What a name may open for reading: the dialogues take regular files and
// the terminal, the command lines also streams; a device, a /proc file and
// a directory are refused with the true reason, and nothing blocks.
TEST_F(FilesOnDisk, InputsOfEachKind) {
  std::ofstream(Path("plain.txt")) << "abc";
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  // A writer already there, so that the command line's open of the FIFO
  // need not wait.
  const int writer = ::open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  constexpr auto kDialogue = InputKinds::kFilesAndTerminals;
  constexpr auto kCommand = InputKinds::kAlsoStreams;
  const struct {
    std::string name;
    InputKinds kinds;
    int err;
  } cases[] = {
      {"plain.txt", kDialogue, 0},
      {"plain.txt", kCommand, 0},
      {"fifo", kDialogue, kNotRegularFile},
      {"fifo", kCommand, 0},
      {"/dev/null", kDialogue, kNotRegularFile},
      {"/dev/zero", kCommand, kNotRegularFile},
      {"/proc/self/status", kCommand, kNotRegularFile},
      {".", kCommand, EISDIR},
      {"missing", kDialogue, ENOENT},
  };
  for (const auto& c : cases) {
    int err = -1;
    auto in = files_->OpenInput(c.name, &err, c.kinds);
    EXPECT_EQ(err, c.err) << c.name << " " << static_cast<int>(c.kinds);
    EXPECT_EQ(in != nullptr, c.err == 0) << c.name;
  }
  EXPECT_EQ(ErrorText(kNotRegularFile), "not a regular file");
  ::close(writer);
}

// Once the end has been read it stays the end: a terminal ends at its
// first Ctrl-D, and nothing is read after it.
TEST_F(FilesOnDisk, TheEndOfAnInputStaysTheEnd) {
  dir_.Write("t.txt", "a");
  auto in = files_->OpenInput("t.txt");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Get(), 'a');
  EXPECT_EQ(in->Get(), InputFile::kEnd);
  std::ofstream(Path("t.txt"), std::ios::app) << "more";
  EXPECT_EQ(in->Get(), InputFile::kEnd);
}

TEST_F(FilesOnDisk, OutputsOfEachKind) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  ::mkdir(Path("folder").c_str(), 0755);
  int err = 0;
  // A FIFO is never written, with or without a reader, and never blocks.
  EXPECT_EQ(files_->CreateOutput("fifo", nullptr, &err), nullptr);
  EXPECT_EQ(err, kNotRegularFile);
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  EXPECT_EQ(files_->CreateOutput("fifo", nullptr, &err), nullptr);
  EXPECT_EQ(err, kNotRegularFile);
  ::close(reader);
  EXPECT_EQ(files_->CreateOutput("folder", nullptr, &err), nullptr);
  EXPECT_EQ(err, EISDIR);
  EXPECT_EQ(files_->CreateOutput("no/such/dir/x", nullptr, &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  // A character device is written as it is.
  auto out = files_->CreateOutput("/dev/null");
  ASSERT_NE(out, nullptr);
  out->Write("gone");
  EXPECT_EQ(out->Close(), 0);
}

// Everything in the folder but the names given: no temporary file is left.
std::vector<std::string> Listing(const testing::ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// An output takes the file's place whole, or not at all: until Close the
// file keeps what it held, a Discard or a failed write leaves it so, and no
// temporary file is left either way.
TEST_F(FilesOnDisk, AnOutputReplacesTheFileOnlyWhenWhole) {
  dir_.Write("out.c", "old");
  {
    auto out = files_->CreateOutput("out.c");
    ASSERT_NE(out, nullptr);
    out->Write("new text");
    EXPECT_EQ(dir_.Read("out.c"), "old");
    out->Discard();
  }
  EXPECT_EQ(dir_.Read("out.c"), "old");
  {
    auto out = files_->CreateOutput("out.c");
    out->Write("half");
  }  // dropped unfinished (an exception, an exit)
  EXPECT_EQ(dir_.Read("out.c"), "old");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"out.c"});
  auto out = files_->CreateOutput("out.c");
  out->Write("new text");
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(dir_.Read("out.c"), "new text");
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"out.c"});
}

// The replacement keeps the file's permission bits and extended attributes
// (its DOS attributes among them); a name through a symbolic link writes
// the file it leads to, and the link stays; a new file gets the usual mode.
TEST_F(FilesOnDisk, AReplacementKeepsWhatTheFileWas) {
  dir_.Write("kept.c", "old");
  ASSERT_EQ(::chmod(Path("kept.c").c_str(), 0640), 0);
  const bool xattrs = ::setxattr(Path("kept.c").c_str(), "user.DOSATTRIB", "0x21", 4, 0) == 0;
  std::filesystem::create_symlink("kept.c", dir_ / "link.c");
  auto out = files_->CreateOutput("link.c");
  ASSERT_NE(out, nullptr);
  out->Write("new");
  ASSERT_EQ(out->Close(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.c"));
  EXPECT_EQ(dir_.Read("kept.c"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(Path("kept.c").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(Path("kept.c").c_str(), "user.DOSATTRIB", value, sizeof value), 4);
    EXPECT_STREQ(value, "0x21");
  }
  const mode_t mask = ::umask(022);
  auto fresh = files_->CreateOutput("fresh.c");
  ASSERT_EQ(fresh->Close(), 0);
  ::umask(mask);
  ASSERT_EQ(::stat(Path("fresh.c").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A name as long as the system allows (PATH_MAX less its NUL), its own
// name short or NAME_MAX bytes long, is replaced like any other: the
// temporary file needs no room beside it.
TEST_F(FilesOnDisk, ANameOfTheLongestLengthIsReplaced) {
  for (const std::size_t own : {std::size_t{1}, std::size_t{255}}) {
    SCOPED_TRACE(own);
    // Folders of 250 bytes, then one that makes the whole name PATH_MAX - 1.
    std::vector<std::string> dirs;
    std::string dir;
    while (PATH_MAX - 1 - own - dir.size() > 251 + 1) {
      dir += std::string(250, 'd') + "/";
      dirs.push_back(dir);
    }
    dir += std::string(PATH_MAX - 1 - own - dir.size() - 1, 'e') + "/";
    dirs.push_back(dir);
    for (const std::string& d : dirs) ASSERT_EQ(::mkdirat(files_->dir_fd(), d.c_str(), 0755), 0) << d.size();
    const std::string name = dir + std::string(own, 'n');
    ASSERT_EQ(name.size(), std::size_t{PATH_MAX - 1});
    for (const char* text : {"first", "second"}) {
      int err = -1;
      auto out = files_->CreateOutput(name, nullptr, &err);
      ASSERT_NE(out, nullptr) << ErrorText(err);
      out->Write(text);
      EXPECT_EQ(out->Close(), 0);
      auto in = files_->OpenInput(name);
      ASSERT_NE(in, nullptr);
      std::string got;
      for (int c; (c = in->Get()) != InputFile::kEnd;) got.push_back(static_cast<char>(c));
      EXPECT_EQ(got, text);
    }
    EXPECT_EQ(::unlinkat(files_->dir_fd(), name.c_str(), 0), 0);
    for (auto d = dirs.rbegin(); d != dirs.rend(); ++d)
      EXPECT_EQ(::unlinkat(files_->dir_fd(), d->c_str(), AT_REMOVEDIR), 0);
  }
}

// A read-only file (no write bit) is never written over, whoever the user,
// and the input file is never the output.
TEST_F(FilesOnDisk, AReadOnlyFileAndTheInputAreRefusedUntouched) {
  dir_.Write("keep.c", "precious");
  ASSERT_EQ(::chmod(Path("keep.c").c_str(), 0444), 0);
  int err = 0;
  EXPECT_EQ(files_->CreateOutput("keep.c", nullptr, &err), nullptr);
  EXPECT_EQ(err, EACCES);
  dir_.Write("in.txt", "text");
  auto in = files_->OpenInput("in.txt");
  EXPECT_EQ(files_->CreateOutput("./in.txt", in.get(), &err), nullptr);
  EXPECT_EQ(err, EBUSY);
  EXPECT_EQ(dir_.Read("keep.c"), "precious");
  EXPECT_EQ(dir_.Read("in.txt"), "text");
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"in.txt", "keep.c"}));
  ::chmod(Path("keep.c").c_str(), 0644);
}

}  // namespace
}  // namespace kestryn
