#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestryn {

// Identity of an open file (device and inode): two names, one file.
struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// The most characters a dialogue takes for a typed name: the system's longest
// path, PATH_MAX, which counts the closing NUL. A name of every length a
// file can have is taken whole; one that reaches the limit is refused by the
// system when it is opened, so no name is ever cut to another file's.
inline constexpr std::size_t kLongestTypedName = PATH_MAX;

// The reason given for a name that opens something other than what it may
// read or write (a device, a /proc file, a FIFO where none is read): an
// errno-like value of its own, "not a regular file" in ErrorText.
inline constexpr int kNotRegularFile = 0x10000;
// The reasons an existing file is not replaced: its replacement could not
// be given the file's owner, its permission bits, or one of its extended
// attributes (the file stays as it was).
inline constexpr int kOwnerNotKept = 0x10001;
inline constexpr int kModeNotKept = 0x10002;
inline constexpr int kAttributesNotKept = 0x10003;

// What a name may open for reading: the dialogues read regular files and
// the terminal; the command lines also streams (a FIFO, a pipe such as
// /dev/stdin or <(...), a socket).
enum class InputKinds { kFilesAndTerminals, kAlsoStreams };

// A file open for reading, read through a buffer one byte at a time. Once
// the end has been read it stays the end, so a terminal ends at its first
// Ctrl-D.
class InputFile {
 public:
  static constexpr int kEnd = -1;
  InputFile(int fd, FileId id);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int Get() { return pos_ < end_ ? *pos_++ : Refill(); }
  // The bytes already buffered, for callers that scan in bulk.
  std::string_view Buffered() const {
    return {reinterpret_cast<const char*>(pos_), static_cast<std::size_t>(end_ - pos_)};
  }
  void Skip(std::size_t n) { pos_ += n; }
  // Reads more into an empty buffer; false at the end.
  bool Fill() {
    if (Refill() == kEnd) return false;
    --pos_;
    return true;
  }
  const FileId& id() const { return id_; }
  int read_error() const { return error_; }

 private:
  int Refill();
  int fd_;
  FileId id_;
  int error_ = 0;
  bool ended_ = false;
  unsigned char* pos_;
  unsigned char* end_;
  std::unique_ptr<unsigned char[]> buf_;
};

// A file open for writing through a buffer. The first failure is kept, so a
// full disk is found out however late it shows, and every write after it is
// dropped.
//
// A regular file is written as a replacement: the bytes go to a temporary
// file in its directory (one without a name where the file system makes
// them, so that not even a kill -9 leaves it behind; else a short name of
// our own), which takes the file's name only when Close finds every write
// done; until then the file keeps what it held (or stays absent), and
// Discard, the destructor, or a signal that ends the process removes the
// temporary file. A device or a standard stream is written as it is.
class OutputFile {
 public:
  // Written directly to fd.
  OutputFile(int fd, std::string name);
  // A replacement: fd is the temporary file temp (empty: a file without a
  // name, linked in on Close), which becomes target, both names in the
  // directory dir_fd, which the OutputFile closes.
  struct Replacement {
    int dir_fd;
    std::string temp;
    std::string target;
  };
  OutputFile(int fd, std::string name, Replacement replacement);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes) {
    if (bytes.size() <= kBufSize - len_ && !(len_ == 0 && bytes.size() >= kDirectSize)) {
      std::memcpy(buf_.get() + len_, bytes.data(), bytes.size());
      len_ += bytes.size();
    } else {
      WriteSlow(bytes);
    }
  }
  void Put(char c) {
    if (len_ == kBufSize) Drain();
    buf_[len_++] = c;
  }
  // Writes out the buffer and closes the file; a replacement takes the
  // file's name now, unless a write failed. Gives 0 or the first errno.
  int Close();
  // Closes without putting a replacement in place: the file as it was.
  void Discard();
  const std::string& name() const { return name_; }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBufSize = 1 << 20;
  static constexpr std::size_t kDirectSize = 1 << 16;
  void WriteSlow(std::string_view bytes);
  void Drain();
  void RemoveTemporary();
  void EndReplacement();
  int LinkUnnamedFile();
  int fd_;
  std::string name_;
  int error_ = 0;
  std::size_t len_ = 0;
  std::unique_ptr<char[]> buf_;
  std::optional<Replacement> replacement_;
  int pending_slot_ = -1;  // the temporary file's place in the signals' cleanup
};

// An open descriptor (standard input's copy) read as a file of the kinds
// given; it is closed when refused.
std::unique_ptr<InputFile> InputFromDescriptor(int fd, int* err, InputKinds kinds);

// File names as the user typed them, relative to one directory: the current
// directory of the process, or a directory of a test's own.
class FileSystem {
 public:
  FileSystem();                                 // the current directory
  explicit FileSystem(const std::string& dir);  // names relative to dir
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Opens an existing file for reading: a directory is refused (EISDIR), a
  // kind of file that kinds does not take with kNotRegularFile. Nothing
  // blocks in the open but that of a FIFO the command line reads. On
  // failure gives null and sets *err to the reason.
  std::unique_ptr<InputFile> OpenInput(const std::string& name, int* err = nullptr,
                                       InputKinds kinds = InputKinds::kFilesAndTerminals) const;
  // The output file of that name: a regular file (existing or new) as a
  // replacement that keeps the file's owner, permission bits and extended
  // attributes (refused with kOwnerNotKept, kModeNotKept or
  // kAttributesNotKept where one cannot be set); a character device
  // (a terminal, /dev/null) as it is. A name that leads through symbolic
  // links writes the file they lead to. Refused untouched: the file
  // not_this (EBUSY), a read-only file (no write permission at all, EACCES,
  // whoever the user), a file the user may not write, a directory, and any
  // other kind of file (kNotRegularFile).
  std::unique_ptr<OutputFile> CreateOutput(const std::string& name, const InputFile* not_this = nullptr,
                                           int* err = nullptr) const;
  // The identity of the file a name leads to, if there is one.
  std::optional<FileId> Identify(const std::string& name) const;
  // The directory file descriptor names are resolved against (AT_FDCWD or own).
  int dir_fd() const { return dir_fd_; }

 private:
  int dir_fd_;
  bool owned_ = false;
};

// The system's text for an errno value (or one of the reasons above).
std::string ErrorText(int err);

}  // namespace kestryn
