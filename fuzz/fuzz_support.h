#pragma once

// What every fuzz target shares: reading choices out of the fuzzer's bytes,
// reporting a wrong result, and a scratch folder for files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/testing/doubles.h"
#include "platform/testing/test_support.h"

namespace kestryn::fuzz {

// The fuzzer's input read front to back as a series of choices. Past its end
// every choice is the smallest one, so any input is a whole case.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return empty() ? 0 : data_[pos_++]; }
  std::uint16_t Word() {
    const std::uint16_t lo = Byte();
    return static_cast<std::uint16_t>(lo | Byte() << 8);
  }
  // A number from lo to hi.
  int Int(int lo, int hi) {
    const int span = hi - lo + 1;
    return lo + (span <= 256 ? Byte() % span : Word() % span);
  }
  // At most n bytes.
  std::string Take(std::size_t n) {
    const std::size_t k = std::min(n, size_ - std::min(pos_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), k);
    pos_ += k;
    return s;
  }
  std::string Rest() { return Take(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Key scripts: 0xFF (never a byte of UTF-8 text) separates chunks, and each
// chunk end is a pause in typing (ScriptedBytes).
inline std::vector<std::string> SplitChunks(std::string_view bytes) {
  std::vector<std::string> chunks(1);
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) == 0xFF) {
      chunks.emplace_back();
    } else {
      chunks.back().push_back(c);
    }
  }
  return chunks;
}

// Bytes as C string escapes, for reports.
inline std::string Escaped(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// A wrong result: said on standard error, then the fuzzer's crash report
// (which writes the input out as the reproducer).
[[noreturn]] inline void Fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "\n*** %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) std::fprintf(stderr, "    %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void Check(bool ok, std::string_view what, std::string_view detail = {}) {
  if (!ok) Fail(what, detail);
}

template <typename T>
void CheckEqual(const T& got, const T& want, std::string_view what, std::string_view input = {}) {
  if (got == want) return;
  std::string detail = "input: \"" + Escaped(input) + "\"";
  if constexpr (std::is_convertible_v<T, std::string_view>) {
    detail += "\n    got:  \"" + Escaped(got) + "\"\n    want: \"" + Escaped(want) + "\"";
  }
  Fail(what, detail);
}

// A folder of the process's own, emptied for each input (Empty) and removed
// at exit.
using testing::ScratchDir;

}  // namespace kestryn::fuzz
