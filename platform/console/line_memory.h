#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/byte_streams.h"

namespace kestryn {

// Passes bytes on to the terminal's sink and keeps what a line program wrote
// for the step of its dialogue it is in: a menu whole, or a prompt with the
// entry typed so far, to be written again when the program is continued
// after a stop, on the fresh line the shell leaves it. A step begins after
// an empty line, after the line end that follows a wait for a key (the
// line an answer was typed on is done), and at a clear; it keeps at most
// its last kMaxLines lines, so that it never scrolls a screen's worth away,
// and of a line of any length (a converter's output shown) its last kKept
// bytes or so, so that it takes no more memory.
class LineMemory final : public ByteSink {
 public:
  static constexpr int kMaxLines = 22;
  static constexpr std::size_t kKept = 8192;

  explicit LineMemory(ByteSink& out) : out_(out) {}

  void Write(std::string_view bytes) override {
    if (waited_) {
      answer_line_open_ = true;
      waited_ = false;
    }
    for (std::string_view rest = bytes; !rest.empty();) {
      const std::size_t lf = rest.find('\n');
      if (lf == std::string_view::npos) {
        Keep(rest);
        break;
      }
      Keep(rest.substr(0, lf + 1));
      EndLine();
      rest.remove_prefix(lf + 1);
    }
    out_.Write(bytes);
  }
  // A sequence of the program's own (a clear) starts the screen afresh.
  void WriteControl(std::string_view bytes) override {
    page_.clear();
    line_start_ = 0;
    lines_ = 0;
    answer_line_open_ = false;
    out_.WriteControl(bytes);
  }
  void Flush() override {
    out_.Flush();
    const bool open = line_start_ < page_.size();
    if (on_line_open_ && open != line_open_) on_line_open_(open);
    line_open_ = open;
  }
  // The program waits for a key.
  void NoteWait() { waited_ = true; }
  // Nothing written since the last line feed (or a clear).
  bool AtLineStart() const { return line_start_ == page_.size(); }
  // Told, after each flush where it changed, whether the terminal's last
  // line holds text (the cursor is not at the start of a line).
  void SetOnLineOpen(std::function<void(bool open)> hook) { on_line_open_ = std::move(hook); }

  // The step once more.
  void WriteAgain() {
    out_.Write(page_);
    out_.Flush();
  }

 private:
  // Appends bytes to page_, which keeps its last kKept bytes or so, from the
  // start of a UTF-8 character.
  void Keep(std::string_view bytes) {
    if (bytes.size() > kKept) {
      Drop(page_.size());
      bytes.remove_prefix(bytes.size() - kKept);
    }
    page_.append(bytes);
    if (page_.size() <= 2 * kKept) return;
    std::size_t from = page_.size() - kKept;
    for (int i = 0; i < 3 && from < page_.size() && (static_cast<unsigned char>(page_[from]) & 0xC0) == 0x80; ++i)
      ++from;
    Drop(from);
  }
  // Drops the first n bytes of page_.
  void Drop(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (page_[i] == '\n') --lines_;
    page_.erase(0, n);
    line_start_ = line_start_ > n ? line_start_ - n : 0;
  }
  // A line end has gone into page_; the line it ends starts at line_start_.
  void EndLine() {
    std::string_view line(page_.data() + line_start_, page_.size() - line_start_ - 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (answer_line_open_ || line.empty()) {
      answer_line_open_ = false;
      page_.clear();
      lines_ = 0;
    } else if (++lines_ > kMaxLines) {
      page_.erase(0, page_.find('\n') + 1);
      --lines_;
    }
    line_start_ = page_.size();
  }

  ByteSink& out_;
  std::string page_;
  std::size_t line_start_ = 0;     // where the line being written starts in page_
  int lines_ = 0;                  // whole lines in page_
  bool waited_ = false;            // a wait for a key since the last write
  bool answer_line_open_ = false;  // the next line end ends the line answered on
  bool line_open_ = false;
  std::function<void(bool)> on_line_open_;
};

}  // namespace kestryn
