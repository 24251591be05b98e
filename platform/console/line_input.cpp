#include "platform/console/line_input.h"

#include <unistd.h>

#include <optional>

#include "platform/posix/signals.h"
#include "platform/text/byte_streams.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

// Sets a terminal mode for one read and puts the previous one back
// afterwards.
class ScopedMode {
 public:
  enum class Kind { kKey, kKeyEcho };
  ScopedMode(TerminalControl* terminal, Kind kind) : terminal_(terminal) {
    if (!terminal_) return;
    saved_ = terminal_->mode();
    terminal_->SetMode(kind == Kind::kKey ? TerminalControl::Mode::kKeys : TerminalControl::Mode::kKeysEcho);
  }
  ~ScopedMode() {
    if (terminal_) terminal_->SetMode(saved_);
  }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;

 private:
  TerminalControl* terminal_;
  TerminalControl::Mode saved_ = TerminalControl::Mode::kKeys;
};

}  // namespace

LineInput::LineInput(ByteSource& source, TerminalControl& terminal, LineInputOptions options)
    : terminal_(terminal.present() ? &terminal : nullptr),
      utf8_(options.utf8),
      echo_(options.echo),
      reader_(source, {.utf8 = terminal_ != nullptr && options.utf8}) {}

int LineInput::Next() { return reader_.NextByte(); }

int LineInput::NextKey(std::string& character) {
  character.clear();
  const std::optional<KeyReader::Key> key = reader_.Next();
  if (!key) return ByteSource::kEnd;
  if (key->byte >= 0) return key->byte;
  if (key->event.text == 0) return 27;  // an escape sequence
  utf8::Append(key->event.text, character);
  return static_cast<unsigned char>(character.front());
}

LineInput::Line LineInput::ReadLine(Ends ends) {
  if (terminal_) return EditLine();
  Line line;
  for (;;) {
    int b = Next();
    if (b == ByteSource::kEnd) {
      line.ended_by_input = true;
      pairing_.Reset();
      return line;
    }
    if (pairing_.IsPairedLf(static_cast<unsigned char>(b))) continue;  // the LF of a line's CR LF
    const bool cr_ends = ends == Ends::kReturnOrLineFeed;
    if (b == '\n' || (b == '\r' && cr_ends)) return line;
    if (b == '\r') pairing_.Reset();  // a CR of the text pairs with nothing
    line.text.push_back(static_cast<char>(b));
  }
}

// A line typed at the terminal, with the user's editing keys and the
// program's own echo. Enter arrives as LF (the keys mode maps CR to it).
LineInput::Line LineInput::EditLine() {
  ScopedMode mode(terminal_, ScopedMode::Kind::kKey);
  const TerminalControl::EditingKeys keys = terminal_->editing_keys();
  Line line;
  std::string& text = line.text;
  std::string character;  // a UTF-8 character typed, whole
  for (;;) {
    const int b = NextKey(character);
    if (b == ByteSource::kEnd) {
      line.ended_by_input = true;
      return line;
    }
    if (b == '\n' || b == '\r' || b == keys.end) {
      line.ended_by_end_key = b == keys.end;
      Echo("\r\n");
      return line;
    }
    if (b == keys.erase || b == 8 || b == 127) {
      Erase(text, 1);
    } else if (b == keys.kill) {
      Erase(text, utf8_ ? utf8::Characters(text) : text.size());
    } else if (b == keys.word_erase) {
      std::size_t keep = text.find_last_not_of(' ');
      keep = keep == std::string::npos ? 0 : text.find_last_of(' ', keep) + 1;  // npos + 1 is 0
      const std::string_view word = std::string_view(text).substr(keep);
      Erase(text, utf8_ ? utf8::Characters(word) : word.size());
    } else if (b == 27) {
      // An Esc, or a key that sends an escape sequence (taken whole): dropped.
    } else if (b == '\t') {
      text += ' ';
      Echo(" ");
    } else if (b >= 32 && b != 127 && (b < 0x80 || (!utf8_ && b >= 0xA0))) {
      const char c = static_cast<char>(b);
      text += c;
      Echo(std::string_view(&c, 1));
    } else if (utf8_ && b >= 0x80) {
      if (!character.empty()) {  // not a byte of a character cut short
        text += character;
        Echo(character);
      }
    }
    // Any other control character (and a C1 byte) is dropped.
  }
}

void LineInput::Echo(std::string_view bytes) {
  if (echo_ == nullptr) return;
  echo_->Write(bytes);
  echo_->Flush();
}

// Takes the last chars characters off text and off the screen.
void LineInput::Erase(std::string& text, std::size_t chars) {
  for (std::size_t i = 0; i < chars && !text.empty(); ++i) {
    if (utf8_) {
      while (text.size() > 1 && utf8::IsFollower(static_cast<unsigned char>(text.back()))) text.pop_back();
    }
    text.pop_back();
    Echo("\b \b");
  }
}

int LineInput::ReadKey(bool echo) {
  ScopedMode mode(terminal_, echo ? ScopedMode::Kind::kKeyEcho : ScopedMode::Kind::kKey);
  if (terminal_) {
    // An arrow or function key sends Esc and more bytes at once, a
    // character beyond ASCII several bytes: the whole key is taken.
    const std::optional<KeyReader::Key> key = reader_.Next();
    if (!key) return ByteSource::kEnd;
    if (key->byte >= 0) return key->byte;
    if (key->event.text != 0) return key->event.ch;  // its code page 437 code
    return 27;
  }
  int b = Next();
  if (b >= 0 && pairing_.IsPairedLf(static_cast<unsigned char>(b))) b = Next();  // the LF of the last line's CR LF
  pairing_.Reset();
  return b;
}

void LineInput::DiscardTypeAhead() {
  if (!terminal_) return;
  if (before_wait_) before_wait_();
  terminal_->DiscardTypeAhead();
}

void EndAsInterrupted() { signals::EndByInterrupt(); }

}  // namespace kestryn
