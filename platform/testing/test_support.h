#pragma once

// What the in-process tests share: a scratch folder, a guard that puts an
// environment variable back, the console chain of a line program (scripted
// keys, captured output, files in a folder) and the frame glyphs the window
// layer draws.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/command_line.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/stream_console.h"
#include "platform/posix/files.h"
#include "platform/testing/doubles.h"

namespace kestryn::testing {

// A new, empty folder of the test's own under the system's temporary folder,
// removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // A file of the folder, written or read as bytes.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Makes the folder empty again, read-only files and folders in it too.
  void Empty() const;

 private:
  std::filesystem::path path_;
};

// The moment a local date and time names (mktime, summer time as the zone
// has it then).
std::chrono::sys_seconds LocalTime(int year, int month, int day, int hour = 0, int min = 0, int sec = 0);

// Sets (or, with no value, removes) an environment variable and puts back
// what was there before when the guard goes.
class EnvGuard {
 public:
  EnvGuard(std::string name, const std::optional<std::string>& value);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The console chain of a line program in-process: keys from a script (every
// byte a key, as from a pipe, or decoded as typed at a UTF-8 terminal; chunk
// ends are pauses), output captured, file names relative to dir. At a
// terminal, utf8 says whether the locale's keys are UTF-8.
class LineConsole {
 public:
  explicit LineConsole(std::vector<std::string> key_chunks, const std::string& dir = ".", bool terminal = false,
                       bool utf8 = true);
  explicit LineConsole(std::string keys, const std::string& dir = ".", bool terminal = false, bool utf8 = true)
      : LineConsole(std::vector<std::string>{std::move(keys)}, dir, terminal, utf8) {}

  InOut& io() { return io_; }
  Keyboard& keys() { return keyboard_; }
  const FileSystem& files() const { return files_; }
  // What the program wrote so far.
  const std::string& output() const { return sink_.text(); }
  void ClearOutput() { sink_.clear(); }
  // Bytes of the key script taken so far.
  std::size_t keys_consumed() const { return source_.consumed(); }

 private:
  ScriptedBytes source_;
  Keyboard keyboard_;
  StringSink sink_;
  StreamConsole console_;
  FileSystem files_;
  InOut io_;
};

struct LineRun {
  std::string output;
  int code;
};

// Runs a line program on the keys in dir; a ProgramExit gives its code.
LineRun RunLineProgram(const std::function<int(InOut&)>& program, std::string keys, const std::filesystem::path& dir,
                       bool terminal = false);

// A program's command-line mode run in dir, standard input and output the
// files "stdin" and "stdout" there.
struct CommandRun {
  int code;
  std::string errors;  // what went to standard error
};
using CommandLineMode =
    std::function<int(std::span<const std::string>, const ProgramInfo&, const FileSystem&, StandardStreams&)>;
CommandRun RunCommandInDir(const CommandLineMode& mode, const std::vector<std::string>& args, const ProgramInfo& info,
                           const std::filesystem::path& dir);

// Text files as editors on Linux, DOS and old Macs write them, each with the
// same lines ended by CR LF: whatever reads DOS text must take both alike.
struct TextFileCase {
  const char* name;
  std::string_view text;
  std::string_view crlf;  // the same lines, each ended by CR LF
};
inline void PrintTo(const TextFileCase& c, std::ostream* os) { *os << c.name; }
inline constexpr TextFileCase kTextFiles[] = {
    {"LfOnly", "Hello world\nSecond line\n", "Hello world\r\nSecond line\r\n"},
    {"CrLf", "Hello world\r\nSecond line\r\n", "Hello world\r\nSecond line\r\n"},
    {"LoneCr", "Hello world\rSecond line\r", "Hello world\r\nSecond line\r\n"},
    {"Mixed", "a\r\nb\nc\rd\n\ne\r\n", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"},
    {"LastLineWithoutLineEnd", "first\nlast", "first\r\nlast\r\n"},
    {"LastLineBeforeByte26",
     "first\nlast\x1a"
     "after\n",
     "first\r\nlast\r\n"},
    {"Empty", "", ""},
    {"OnlyALineEnd", "\n", "\r\n"},
};

// A user.DOSATTRIB value as a file server writes it, byte by byte: the text
// and its NUL; aligned to 2 the version and the level (the same number);
// aligned to 4 the record: the flags word (from version 2 on; bit 0 says the
// attribute word is valid), the attribute word, then 24 bytes, each of its
// own value, standing for the fields that follow it (sizes, creation and
// change times), so that any byte lost or moved shows.
std::string ServerDosAttrib(std::string_view text, std::uint16_t version, std::uint32_t word, std::uint32_t flags = 1);
// The raw user.DOSATTRIB value of a file; nothing when it has none.
std::optional<std::string> ReadDosAttrib(const std::filesystem::path& file);
// Stores value as the file's user.DOSATTRIB; false when the file system
// refuses it.
bool WriteDosAttrib(const std::filesystem::path& file, std::string_view value);

// The double-line frame of a text window, in code page 437: the corners
// (top left, top right, bottom left, bottom right), the horizontal and the
// vertical line. Tests take them with `using namespace testing::frame;`.
namespace frame {
inline constexpr std::uint8_t kTL = 201, kTR = 187, kBL = 200, kBR = 188, kH = 205, kV = 186;
}  // namespace frame

}  // namespace kestryn::testing
