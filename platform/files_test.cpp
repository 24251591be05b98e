#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/in_out.h"
#include "platform/testing/test_support.h"

namespace kestryn {
namespace {

class FilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { files_ = std::make_unique<FileSystem>(dir_.str()); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  testing::ScratchDir dir_;
  std::unique_ptr<FileSystem> files_;
};

// A FIFO would block the open (no writer, or no reader) where no key can end
// it: it is refused at once as not found, with or without the other end.
TEST_F(FilesOnDisk, AFifoIsNeitherReadNorWrittenAndNeverBlocks) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  int err = 0;
  EXPECT_EQ(files_->OpenInput("fifo", &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(files_->CreateOutput("fifo", nullptr, &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  // With a reader waiting at the other end.
  int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(files_->CreateOutput("fifo", nullptr, &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  // And with a writer.
  int writer = ::open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(files_->OpenInput("fifo", &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  ::close(writer);
  ::close(reader);
}

TEST_F(FilesOnDisk, RegularFilesAndCharacterDevicesAreTaken) {
  std::ofstream(Path("plain.txt")) << "abc";
  auto in = files_->OpenInput("plain.txt");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Get(), 'a');
  EXPECT_NE(files_->OpenInput("/dev/null"), nullptr);
  auto out = files_->CreateOutput("/dev/null");
  ASSERT_NE(out, nullptr);
  out->Write("gone");
  EXPECT_EQ(out->Close(), 0);
  int err = 0;
  EXPECT_EQ(files_->OpenInput(".", &err), nullptr);
  EXPECT_EQ(err, EISDIR);
}

// The line ends ReadChar gives for a file's bytes: CR LF, a lone CR and a
// lone LF each give one 30.
TEST_F(FilesOnDisk, ReadCharEndsALineAtCrLfLoneCrAndLoneLf) {
  const struct {
    std::string bytes;
    std::string chars;  // what ReadChar gives, up to and with the 26
  } cases[] = {
      {"a\r\nb",
       "a\x1e"
       "b\x1a"},
      {"a\rb",
       "a\x1e"
       "b\x1a"},
      {"a\nb",
       "a\x1e"
       "b\x1a"},
      {"a\n\rb",
       "a\x1e\x1e"
       "b\x1a"},
      {"a\r\n\nb",
       "a\x1e\x1e"
       "b\x1a"},
      {"a\r\r\n", "a\x1e\x1e\x1a"},
      {"\n", "\x1e\x1a"},
      {"", "\x1a"},
  };
  for (const auto& c : cases) {
    dir_.Write("t.txt", c.bytes);
    testing::LineConsole console("", dir_.str());
    InOut& io = console.io();
    io.UseInputFile(files_->OpenInput("t.txt"), "t.txt");
    std::string got;
    for (int ch = 0; ch != kEndMark;) got.push_back(static_cast<char>(ch = io.ReadChar()));
    EXPECT_EQ(got, c.chars) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace kestryn
