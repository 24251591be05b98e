#include "platform/console/entry_editor.h"

#include "platform/console/keyboard.h"
#include "platform/console/screen_output.h"
#include "platform/posix/folder_listing.h"
#include "platform/text/marks.h"
#include "platform/text/utf8.h"

namespace kestryn {
namespace {

// The choices below a line program's entry: within its 80 columns (a full
// row would wrap before its line end on a screen), and rows that
// leave the prompt in view on a screen of 24.
constexpr std::size_t kChoiceColumns = 79;
constexpr std::size_t kChoiceRowsShown = 20;

}  // namespace

EntryEditor::EntryEditor(Keyboard& keys, ScreenOutput& screen, const FileSystem& files)
    : keys_(keys), screen_(screen), files_(files) {}

int EntryEditor::ReadKeyAtEnd(AtInputEnd at_end) {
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

int EntryEditor::ReadTypedChar() {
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
void EntryEditor::EraseLast(std::string& text) {
  if (keys_.utf8()) {
    while (text.size() > 1 && utf8::IsFollower(static_cast<unsigned char>(text.back()))) text.pop_back();
  }
  text.pop_back();
}

std::size_t EntryEditor::CharCount(std::string_view text) const {
  return keys_.utf8() ? utf8::Characters(text) : text.size();
}

void EntryEditor::RubOut(std::string& text, std::size_t chars) {
  for (std::size_t i = 0; i < chars; ++i) screen_.PutString("\b \b");
  text.clear();
}

// The editing keys every entry shares: Esc erases the entry and ends it
// (true), Backspace takes one character, Delete all of them, and any other
// key is stored and echoed while there is room (the limit counts characters,
// and a character that does not fit is dropped whole).
bool EntryEditor::ApplyEntryKey(std::string& text, std::size_t n, const ConsoleKey& k) {
  switch (k.code) {
    case 27: RubOut(text, CharCount(text)); return true;
    case 8:
      if (!text.empty()) {
        EraseLast(text);
        screen_.PutString("\b \b");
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
        screen_.PutString(typed);
      }
      return false;
  }
}

// Tab completes a name only at a terminal; from a stream it is a character.
bool EntryEditor::Completes(const NameEntry* names, const ConsoleKey& k) const {
  return names != nullptr && keys_.terminal_mode() && !k.extended && k.code == '\t';
}

// Tab: the name as far as it is unique, never past the entry's limit (a name
// that does not fit is not begun); again, with nothing to add, the choices.
// line is what the screen line showed before the entry: the prompt.
void EntryEditor::Complete(std::string& text, std::size_t n, const NameEntry& names, bool again,
                           const std::string& line) {
  const NameCompletion c = CompleteTypedName(files_, text, names.kind);
  if (!c.added.empty()) {
    if (CharCount(text) + CharCount(c.added) > n) return;
    text += c.added;
    screen_.PutName(c.added, keys_.utf8());
    return;
  }
  if (!again || c.choices.size() < 2) return;
  if (names.show_choices) {
    names.show_choices(c.choices);
    return;
  }
  screen_.Put(kLineEnd);
  for (const std::string& row : ChoiceRows(c.choices, keys_.utf8(), kChoiceColumns, kChoiceRowsShown)) {
    screen_.PutString(row);
    screen_.Put(kLineEnd);
  }
  screen_.PutString(line);
  screen_.PutName(text, keys_.utf8());
}

int EntryEditor::ReadLine(std::string& text, std::size_t n, const NameEntry* names) {
  text.clear();
  last_key_ = ConsoleKey{};
  const std::string line = screen_.line();
  bool tabbed = false;  // the key before was a Tab that completed
  for (;;) {
    ConsoleKey k = keys_.ReadConsoleKey();
    if (Completes(names, k)) {
      Complete(text, n, *names, tabbed, line);
      tabbed = true;
      continue;
    }
    tabbed = false;
    if (k.extended) continue;  // arrows and function keys mean nothing here
    if (k.code == kLineEnd) return kLineEnd;
    if (ApplyEntryKey(text, n, k)) return 27;
  }
}

int EntryEditor::ReadWord(std::string& text, std::size_t n, const NameEntry* names) {
  text.clear();
  last_key_ = ConsoleKey{};
  const std::string line = screen_.line();
  bool tabbed = false;
  ConsoleKey k;
  // Blanks and control keys before the word are passed over; Esc is not. A
  // Tab that completes may begin the word.
  for (;;) {
    k = keys_.ReadConsoleKey();
    if (Completes(names, k)) {
      Complete(text, n, *names, tabbed, line);
      tabbed = true;
      if (!text.empty()) break;
      continue;
    }
    tabbed = false;
    if (k.extended) continue;
    if (k.code == 27) return 27;
    if (k.code > 32 && k.code != 127) break;
  }
  if (text.empty()) ApplyEntryKey(text, n, k);  // the word's first character
  for (;;) {
    k = keys_.ReadConsoleKey();
    if (Completes(names, k)) {
      Complete(text, n, *names, tabbed, line);
      tabbed = true;
      continue;
    }
    tabbed = false;
    if (k.extended) return 0;
    // A blank or a control key other than the editing keys ends the word.
    if (k.code <= 32 && k.code != 8 && k.code != 27) return k.code;
    if (ApplyEntryKey(text, n, k)) return 27;
  }
}

}  // namespace kestryn
