#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "platform/console/console_key.h"
#include "platform/text/name_completion.h"

namespace kestryn {

class FileSystem;
class Keyboard;
class ScreenOutput;

// How Tab completes a file name typed at a terminal: the name as far as it
// is unique (a folder with its '/'), and at a second Tab the choices. By
// default they are shown below the entry, then the line is written again as
// it stood (the prompt and the entry); a screen program may show them in a
// place of its own instead, the entry staying as it is.
struct NameEntry {
  NameKind kind = NameKind::kFiles;
  std::function<void(std::span<const std::string> choices)> show_choices;
};

// InOut's key reads and typed entries, echoed to the screen.
class EntryEditor {
 public:
  EntryEditor(Keyboard& keys, ScreenOutput& screen, const FileSystem& files);

  // One key without echo (see InOut::ReadKey).
  int ReadKey() { return ReadKeyAtEnd(AtInputEnd::kEndsProgram); }
  int ReadKeyAtEnd(AtInputEnd at_end);
  // A typed entry (see InOut::ReadLine); with names, a name that Tab
  // completes at a terminal (from a stream a tab is a character).
  int ReadLine(std::string& text, std::size_t n, const NameEntry* names = nullptr);
  // One word (see InOut::ReadWord); with names, Tab completes it at a
  // terminal instead of ending it.
  int ReadWord(std::string& text, std::size_t n, const NameEntry* names = nullptr);
  // Typed text for InOut::ReadChar: a character beyond ASCII as its bytes.
  int ReadTypedChar();

  // The key ReadKey gave last, until anything is written.
  const ConsoleKey& last_key() const { return last_key_; }
  void ForgetKey() { last_key_ = ConsoleKey{}; }

 private:
  void RubOut(std::string& text, std::size_t chars);
  bool ApplyEntryKey(std::string& text, std::size_t n, const ConsoleKey& k);
  std::size_t CharCount(std::string_view text) const;
  void EraseLast(std::string& text);
  bool Completes(const NameEntry* names, const ConsoleKey& k) const;
  void Complete(std::string& text, std::size_t n, const NameEntry& names, bool again, const std::string& line);

  Keyboard& keys_;
  ScreenOutput& screen_;
  const FileSystem& files_;
  ConsoleKey last_key_;
  std::string typed_;  // the rest of a typed character's bytes for ReadChar
  std::size_t typed_pos_ = 0;
};

}  // namespace kestryn
