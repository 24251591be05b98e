#include "platform/console/in_out.h"

#include "platform/console/keyboard.h"
#include "platform/posix/dos_text.h"
#include "platform/posix/files.h"
#include "platform/text/byte_streams.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/text/byte_streams.h"
#include "platform/text/cp437.h"
#include "platform/text/key_decoder.h"
#include "platform/text/marks.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

// What "in> " says of a name that did not open: " not found" for a name
// that is not there, else the reason (" not a regular file" for /dev/zero,
// a FIFO or a /proc file; " is a directory"), in lower case.
std::string OpenFailureText(int err) {
  if (err == ENOENT || err == ENOTDIR || err == 0) return " not found";
  std::string text = ErrorText(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return " " + text;
}

// The code page 437 code of a character beyond ASCII, '?' where it has none.
unsigned char HighCp437(char32_t u) {
  const auto c = UnicodeToCp437(u);
  return c && *c >= 128 ? *c : '?';
}
}  // namespace

InOut::InOut(Keyboard& keys, CharWriter& screen, const FileSystem& files)
    : keys_(keys), screen_(&screen), files_(files) {}

InOut::~InOut() {
  CloseInputFile();
  DiscardOutputFile();
}

// --- Writing

void InOut::Put(unsigned char c) {
  last_key_ = ConsoleKey{};
  if (out_) {
    if (c == kLineEnd)
      out_->Write(kCrLf);
    else
      out_->Put(static_cast<char>(c));
  } else {
    Echo(c);
  }
}

void InOut::WriteString(std::string_view s) {
  if (auto nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  if (out_ && s.find(static_cast<char>(kLineEnd)) == std::string_view::npos) {
    out_->Write(s);
    return;
  }
  for (char c : s) Put(static_cast<unsigned char>(c));
}

// The echo of the key just read: a character typed at a UTF-8 terminal is
// echoed as it was typed (on the screen programs' cells as its glyph), not as
// its code. Written later, or to a file, a key is its code.
void InOut::WriteChar(unsigned char c) {
  const ConsoleKey key = last_key_;
  if (key.text != 0 && key.code == c && !out_) {
    std::string typed;
    utf8::Append(key.text, typed);
    EchoString(typed);
    last_key_ = ConsoleKey{};
    return;
  }
  Put(c);
}

void InOut::WriteLn() { Put(kLineEnd); }

bool InOut::output_failed() const { return out_ && out_->error() != 0; }

void InOut::WriteText(std::string_view bytes) {
  last_key_ = ConsoleKey{};
  if (out_) {
    out_->Write(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      Echo(kLineEnd);
      ++i;
    } else {
      Echo(static_cast<unsigned char>(bytes[i]));
    }
  }
}

void InOut::WriteNumber(unsigned n, unsigned width) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i < width; ++i) Put(' ');
  WriteString(digits);
}

void InOut::ClearScreen() { screen_->ClearScreen(); }

CharWriter* InOut::SetScreenWriter(CharWriter* w) {
  CharWriter* old = screen_;
  screen_ = w;
  return old;
}

void InOut::Echo(unsigned char c) {
  if (screen_cp437_)
    ScreenPutUtf8(c);
  else
    screen_->PutChar(c);
}

void InOut::EchoString(std::string_view s) {
  for (char c : s) Echo(static_cast<unsigned char>(c));
}

// --- Keys

int InOut::ReadKey() { return ReadKeyAtEnd(AtInputEnd::kEndsProgram); }

int InOut::ReadKeyAtEnd(AtInputEnd at_end) {
  last_key_ = ConsoleKey{};
  if (int s = keys_.TakeHeldScan(); s >= 0) return s;
  ConsoleKey k = keys_.ReadConsoleKey(at_end);
  if (k.extended) {
    keys_.HoldScan(k.scan);
    return 0;
  }
  last_key_ = k;
  return k.code;
}

int InOut::ReadTypedChar() {
  if (typed_pos_ < typed_.size()) return static_cast<unsigned char>(typed_[typed_pos_++]);
  // The end of the input ends typed text as a Ctrl-Z does, and so does
  // Ctrl-D at a terminal, where Ctrl-Z stops the program.
  const int key = ReadKeyAtEnd(AtInputEnd::kGivesEndMark);
  if (key == kCtrlD && keys_.terminal_mode()) return kEndMark;
  if (last_key_.text == 0) return key;
  typed_.clear();
  utf8::Append(last_key_.text, typed_);
  typed_pos_ = 1;
  return static_cast<unsigned char>(typed_[0]);
}

// In a UTF-8 terminal a character may be several bytes, and Backspace must
// take all of them. From a stream every byte is a character.
void InOut::EraseLast(std::string& text) {
  if (keys_.utf8()) {
    while (text.size() > 1 && utf8::IsFollower(static_cast<unsigned char>(text.back()))) text.pop_back();
  }
  text.pop_back();
}

std::size_t InOut::CharCount(const std::string& text) const {
  return keys_.utf8() ? utf8::Characters(text) : text.size();
}

void InOut::RubOut(std::string& text, std::size_t chars) {
  for (std::size_t i = 0; i < chars; ++i) EchoString("\b \b");
  text.clear();
}

// The editing keys every entry shares: Esc erases the entry and ends it
// (true), Backspace takes one character, Delete all of them, and any other
// key is stored and echoed while there is room (the limit counts characters,
// and a character that does not fit is dropped whole).
bool InOut::ApplyEntryKey(std::string& text, std::size_t n, const ConsoleKey& k) {
  switch (k.code) {
    case 27: RubOut(text, CharCount(text)); return true;
    case 8:
      if (!text.empty()) {
        EraseLast(text);
        EchoString("\b \b");
      }
      return false;
    case 127: RubOut(text, CharCount(text)); return false;
    default:
      if (CharCount(text) < n) {
        std::string typed;
        if (k.text != 0)
          utf8::Append(k.text, typed);
        else
          typed.push_back(static_cast<char>(k.code));
        text += typed;
        EchoString(typed);
      }
      return false;
  }
}

void InOut::ScreenPutUtf8(unsigned char c) {
  if (!utf8_char_.empty()) {
    const auto lead = static_cast<unsigned char>(utf8_char_[0]);
    if (utf8::FollowerFits(lead, utf8_char_.size(), c)) {
      utf8_char_.push_back(static_cast<char>(c));
      if (utf8_char_.size() == utf8::Followers(lead) + 1) {
        screen_->PutChar(HighCp437(utf8::Decode(utf8_char_)));
        utf8_char_.clear();
      }
      return;
    }
    // A character cut short shows its bytes as they are.
    for (char b : utf8_char_) screen_->PutChar(static_cast<unsigned char>(b));
    utf8_char_.clear();
  }
  if (utf8::Followers(c) > 0) {
    utf8_char_.push_back(static_cast<char>(c));
    return;
  }
  screen_->PutChar(c);
}

int InOut::ReadLine(std::string& text, std::size_t n) {
  text.clear();
  last_key_ = ConsoleKey{};
  for (;;) {
    ConsoleKey k = keys_.ReadConsoleKey();
    if (k.extended) continue;  // arrows and function keys mean nothing here
    if (k.code == kLineEnd) return kLineEnd;
    if (ApplyEntryKey(text, n, k)) return 27;
  }
}

int InOut::ReadWord(std::string& text, std::size_t n) {
  text.clear();
  last_key_ = ConsoleKey{};
  ConsoleKey k;
  // Blanks and control keys before the word are passed over; Esc is not.
  for (;;) {
    k = keys_.ReadConsoleKey();
    if (k.extended) continue;
    if (k.code == 27) return 27;
    if (k.code > 32 && k.code != 127) break;
  }
  for (;; k = keys_.ReadConsoleKey()) {
    if (k.extended) return 0;
    // A blank or a control key other than the editing keys ends the word.
    if (k.code <= 32 && k.code != 8 && k.code != 27) return k.code;
    if (ApplyEntryKey(text, n, k)) return 27;
  }
}

// --- Files

// The prompt and a file name of up to 66 characters; a name ending in a
// period gets ext. Nothing after Esc, which also ends the line.
std::optional<std::string> InOut::AskFileName(std::string_view prompt, std::string_view ext) {
  EchoString(prompt);
  std::string name;
  if (ReadLine(name, kLongestTypedName) == 27) {
    Echo(kLineEnd);
    return std::nullopt;
  }
  if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  typed_with_period_ = !name.empty() && name.back() == '.';
  if (typed_with_period_) name.append(ext);
  return name;
}

bool InOut::AskInputFile(std::string_view ext) {
  for (;;) {
    auto name = AskFileName("in> ", ext);
    if (!name) return false;
    CloseInputFile();
    int err = 0;
    in_ = files_.OpenInput(*name, &err);
    // DOS finds letter.doc for "letter." whatever the case of its name; here
    // the lower-case extension is tried after the one given.
    if (!in_ && typed_with_period_) {
      std::string lower = *name;
      for (std::size_t i = lower.size() - ext.size(); i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
      int lower_err = 0;
      if (lower != *name && (in_ = files_.OpenInput(lower, &lower_err))) name = lower;
      if (!in_ && lower != *name && lower_err != ENOENT) err = lower_err;
    }
    if (in_) {
      in_name_ = *name;
      in_eof_ = false;
      reader_ = std::make_unique<DosTextReader>(*in_);
      Echo(kLineEnd);
      return true;
    }
    EchoString(OpenFailureText(err));
    Echo(kLineEnd);
  }
}

bool InOut::AskOutputFile(std::string_view ext) {
  for (;;) {
    auto name = AskFileName("out> ", ext);
    if (!name) return false;
    auto file = files_.CreateOutput(*name, in_.get());
    Echo(kLineEnd);
    if (file) {
      CloseOutputFile();
      out_ = std::move(file);
      return true;
    }
  }
}

void InOut::UseInputFile(std::unique_ptr<InputFile> file, std::string name) {
  CloseInputFile();
  in_ = std::move(file);
  in_name_ = std::move(name);
  in_eof_ = false;
  if (in_) reader_ = std::make_unique<DosTextReader>(*in_);
}

void InOut::UseOutputFile(std::unique_ptr<OutputFile> file) {
  CloseOutputFile();
  out_ = std::move(file);
}

int InOut::ReadChar() {
  if (reader_) {
    const int b = reader_->ReadChar();
    return b < 0 ? EndOfFile() : b;
  }
  return ReadTypedChar();
}

std::string_view InOut::PeekInput() { return reader_ ? reader_->Peek() : std::string_view(); }

void InOut::SkipInput(std::size_t n) { reader_->Skip(n); }

void InOut::SkipInputLineEnd() { reader_->SkipLineEnd(); }

int InOut::EndOfFile() {
  in_eof_ = true;
  return kEndMark;
}

void InOut::CloseInputFile() {
  if (!in_) return;
  if (int err = in_->read_error()) in_failure_ = FileFailure{in_name_, err};
  reader_.reset();
  in_.reset();
}

void InOut::CloseOutputFile() {
  if (!out_) return;
  if (int err = out_->Close()) out_failure_ = OutputFailure{out_->name(), err};
  out_.reset();
}

void InOut::DiscardOutputFile() {
  if (!out_) return;
  out_->Discard();
  out_.reset();
}

}  // namespace kestryn
