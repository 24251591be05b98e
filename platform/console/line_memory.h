#pragma once

#include <string>
#include <string_view>

#include "platform/text/byte_streams.h"

namespace kestryn {

// Passes bytes on to the terminal's sink and keeps the line shown last
// (since its last line feed) and the one before: a line program's current
// prompt and the entry typed so far, to be written again when the program
// is continued after a stop, on the fresh line the shell leaves it. A
// prompt that ends with a line end (the entry goes on the next line) is
// written again with its entry.
class LineMemory final : public ByteSink {
 public:
  explicit LineMemory(ByteSink& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    const std::size_t lf = bytes.rfind('\n');
    if (lf == std::string_view::npos) {
      Keep(line_, bytes);
    } else {
      const std::string_view head = bytes.substr(0, lf);
      const std::size_t before = head.rfind('\n');
      if (before == std::string_view::npos) {
        Keep(line_, head);
        previous_ = line_;
      } else {
        previous_.clear();
        Keep(previous_, head.substr(before + 1));
      }
      if (!previous_.empty() && previous_.back() == '\r') previous_.pop_back();
      line_.clear();
      Keep(line_, bytes.substr(lf + 1));
      prompt_above_ = false;
    }
    out_.Write(bytes);
  }
  // A sequence of the program's own (a clear) starts the screen afresh.
  void WriteControl(std::string_view bytes) override {
    line_.clear();
    previous_.clear();
    prompt_above_ = false;
    out_.WriteControl(bytes);
  }
  void Flush() override { out_.Flush(); }
  // The program waits for a key: on an empty line, the line above is its
  // prompt.
  void NoteWait() {
    if (line_.empty()) prompt_above_ = !previous_.empty();
  }
  // Nothing written since the last line feed (or a clear).
  bool AtLineStart() const { return line_.empty(); }
  // The current line once more, after its prompt when that stands above.
  void WriteLineAgain() {
    if (prompt_above_) {
      out_.Write(previous_);
      out_.Write("\r\n");
    }
    out_.Write(line_);
    out_.Flush();
  }

  // The most of a line kept: more than a terminal shows of it, so that a
  // line of any length (a converter's output shown) takes no more memory.
  static constexpr std::size_t kKept = 8192;

 private:
  // Appends bytes to kept, which keeps its last kKept bytes or so, from the
  // start of a UTF-8 character.
  static void Keep(std::string& kept, std::string_view bytes) {
    if (bytes.size() > kKept) {
      kept.clear();
      bytes.remove_prefix(bytes.size() - kKept);
    }
    kept.append(bytes);
    if (kept.size() > 2 * kKept) kept.erase(0, kept.size() - kKept);
    if (kept.size() >= kKept) {
      std::size_t from = 0;
      while (from < kept.size() && from < 3 && (static_cast<unsigned char>(kept[from]) & 0xC0) == 0x80) ++from;
      kept.erase(0, from);
    }
  }

  ByteSink& out_;
  std::string line_;
  std::string previous_;
  bool prompt_above_ = false;
};

}  // namespace kestryn
