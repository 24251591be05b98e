#pragma once

// The doubles of the byte streams: keys from a script, output into a
// string. Over kestryn_text alone, so that the pure layers' tests link
// nothing else.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/byte_streams.h"

namespace kestryn {

// Bytes from fixed chunks. A read with a timeout that reaches the end of a
// chunk reports kTimeout before the next chunk starts, so a script can hold a
// lone Esc apart from the bytes that follow it: {"\x1b", "abc"}.
class ScriptedBytes final : public ByteSource {
 public:
  explicit ScriptedBytes(std::string bytes) { chunks_.push_back(std::move(bytes)); }
  explicit ScriptedBytes(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  int Read(int timeout_ms) override;
  // How many bytes have been taken so far.
  std::size_t consumed() const { return consumed_; }

 private:
  std::vector<std::string> chunks_;
  std::size_t chunk_ = 0;
  std::size_t pos_ = 0;
  std::size_t consumed_ = 0;
};

class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace kestryn
