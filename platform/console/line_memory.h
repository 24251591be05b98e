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
      line_.append(bytes);
    } else {
      const std::string_view head = bytes.substr(0, lf);
      const std::size_t before = head.rfind('\n');
      if (before == std::string_view::npos)
        previous_ = line_.append(head);
      else
        previous_.assign(head.substr(before + 1));
      if (!previous_.empty() && previous_.back() == '\r') previous_.pop_back();
      line_.assign(bytes.substr(lf + 1));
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

 private:
  ByteSink& out_;
  std::string line_;
  std::string previous_;
  bool prompt_above_ = false;
};

}  // namespace kestryn
