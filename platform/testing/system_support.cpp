/*
 * Gives tests real system state to work on: a temporary folder and an environment variable, each
 * held by an object whose destructor undoes the change. The rest turns a local date into a moment
 * and builds, stores and reads user.DOSATTRIB values.
 */
#include "platform/testing/system_support.h"

#include <stdlib.h>
#include <sys/xattr.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kestryn::testing {

ScratchDir::ScratchDir() {
  // mkdtemp makes the folder with a name no one else holds, mode 0700.
  std::string pattern = (std::filesystem::temp_directory_path() / "kestryn-test.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  // mkdtemp has replaced the X's in pattern with the name it chose.
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // Empty goes first because it opens up locked folders, which remove_all alone could not enter.
  Empty();
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Empty() const {
  std::error_code ec;
  // Folders a program made unreadable or unwritable are opened up first, so
  // that what is in them can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so without the second test a link would have its target's
    // permissions changed, perhaps outside the folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      // Done while the iterator stands on the folder, before increment tries to descend into it.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(e.path(), ec);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
}

// A file that cannot be opened reads as an empty string; Exists tells a missing file from an empty
// one.
std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ec));
}

std::chrono::sys_seconds LocalTime(int year, int month, int day, int hour, int min, int sec) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  tm.tm_isdst = -1;
  return std::chrono::sys_seconds{std::chrono::seconds{std::mktime(&tm)}};
}

EnvGuard::EnvGuard(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Copied before the variable changes; old_ without a value means it was unset, not empty.
  if (const char* old = ::getenv(name_.c_str())) old_ = old;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

EnvGuard::~EnvGuard() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

namespace {
void PutLe(std::string& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
}  // namespace

// For a four-character text and version 3, the NUL makes 5 bytes and padding 6, the two numbers 10
// and padding 12; flags, word and the 24 bytes then end at 44.
std::string ServerDosAttrib(std::string_view text, std::uint16_t version, std::uint32_t word, std::uint32_t flags) {
  std::string b(text);
  b.push_back('\0');
  if (b.size() % 2) b.push_back('\0');
  PutLe(b, version, 2);
  PutLe(b, version, 2);
  while (b.size() % 4) b.push_back('\0');
  if (version != 1) PutLe(b, flags, 4);
  PutLe(b, word, 4);
  for (int i = 0; i < 24; ++i) b.push_back(static_cast<char>(0xA0 + i));
  return b;
}

std::optional<std::string> ReadDosAttrib(const std::filesystem::path& file) {
  std::string buf(1024, '\0');
  // A value longer than the buffer makes the call fail and so also gives nothing.
  const ssize_t n = ::getxattr(file.c_str(), "user.DOSATTRIB", buf.data(), buf.size());
  if (n < 0) return std::nullopt;
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

bool WriteDosAttrib(const std::filesystem::path& file, std::string_view value) {
  // Flags of 0 create the attribute or replace an existing one.
  return ::setxattr(file.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
}

}  // namespace kestryn::testing
