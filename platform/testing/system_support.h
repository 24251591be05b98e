#pragma once

// What tests of code over the system share: a scratch folder, the moment a
// local date names, a guard that puts an environment variable back, text
// files in every line-end convention, and user.DOSATTRIB values as a file
// server writes them. Over the standard library and the system alone
// (kestryn_test_system).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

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

}  // namespace kestryn::testing
