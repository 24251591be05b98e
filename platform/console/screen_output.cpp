#include "platform/console/screen_output.h"

#include "platform/text/char_writer.h"
#include "platform/text/cp437.h"
#include "platform/text/glyphs.h"
#include "platform/text/marks.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

// A line kept for writing again holds at most this much.
constexpr std::size_t kLongestKeptLine = 1024;

// The code page 437 code of a character beyond ASCII, '?' where it has none.
unsigned char HighCp437(char32_t u) {
  const auto c = UnicodeToCp437(u);
  return c && *c >= 128 ? *c : '?';
}

}  // namespace

void ScreenOutput::Put(unsigned char c) {
  NoteLine(c);
  if (cp437_)
    PutUtf8(c);
  else
    writer_->PutChar(c);
}

void ScreenOutput::PutString(std::string_view s) {
  for (char c : s) Put(static_cast<unsigned char>(c));
}

void ScreenOutput::PutName(std::string_view s, bool utf8) { PutString(ShowControls(s, utf8)); }

void ScreenOutput::ClearScreen() {
  line_.clear();
  line_known_ = true;
  writer_->ClearScreen();
}

CharWriter* ScreenOutput::SetWriter(CharWriter* w) {
  CharWriter* old = writer_;
  writer_ = w;
  return old;
}

void ScreenOutput::NoteLine(unsigned char c) {
  if (c == kLineEnd || c == '\n' || c == '\r' || c == 12) {
    line_.clear();
    line_known_ = true;
    return;
  }
  if (!line_known_) return;
  if (c == 8) {
    // A backspace takes back what the entries' rub-out wrote.
    while (line_.size() > 1 && utf8::IsFollower(static_cast<unsigned char>(line_.back()))) line_.pop_back();
    if (!line_.empty()) line_.pop_back();
    return;
  }
  if (line_.size() >= kLongestKeptLine) {
    line_.clear();
    line_known_ = false;
    return;
  }
  line_.push_back(static_cast<char>(c));
}

void ScreenOutput::PutUtf8(unsigned char c) {
  if (!utf8_char_.empty()) {
    const auto lead = static_cast<unsigned char>(utf8_char_[0]);
    if (utf8::FollowerFits(lead, utf8_char_.size(), c)) {
      utf8_char_.push_back(static_cast<char>(c));
      if (utf8_char_.size() == utf8::Followers(lead) + 1) {
        writer_->PutChar(HighCp437(utf8::Decode(utf8_char_)));
        utf8_char_.clear();
      }
      return;
    }
    // A character cut short shows its bytes as they are.
    for (char b : utf8_char_) writer_->PutChar(static_cast<unsigned char>(b));
    utf8_char_.clear();
  }
  if (utf8::Followers(c) > 0) {
    utf8_char_.push_back(static_cast<char>(c));
    return;
  }
  writer_->PutChar(c);
}

}  // namespace kestryn
