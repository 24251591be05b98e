#include "platform/console/file_dialogue.h"

#include <cctype>
#include <cerrno>

#include "platform/console/entry_editor.h"
#include "platform/console/open_files.h"
#include "platform/console/screen_output.h"
#include "platform/posix/files.h"
#include "platform/text/marks.h"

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

}  // namespace

// The prompt and a file name of up to the longest path; a name ending in a
// period gets ext. Nothing after Esc, which also ends the line.
std::optional<std::string> FileDialogue::AskFileName(std::string_view prompt, std::string_view ext) {
  screen_.PutString(prompt);
  std::string name;
  const NameEntry names;
  if (entry_.ReadLine(name, kLongestTypedName, &names) == 27) {
    screen_.Put(kLineEnd);
    return std::nullopt;
  }
  if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  typed_with_period_ = !name.empty() && name.back() == '.';
  if (typed_with_period_) name.append(ext);
  return name;
}

bool FileDialogue::AskInputFile(std::string_view ext) {
  for (;;) {
    auto name = AskFileName("in> ", ext);
    if (!name) return false;
    open_.CloseInput();
    int err = 0;
    std::unique_ptr<InputFile> in = files_.OpenInput(*name, &err);
    // DOS finds letter.doc for "letter." whatever the case of its name; here
    // the lower-case extension is tried after the one given.
    if (!in && typed_with_period_) {
      std::string lower = *name;
      for (std::size_t i = lower.size() - ext.size(); i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
      int lower_err = 0;
      if (lower != *name && (in = files_.OpenInput(lower, &lower_err))) name = lower;
      if (!in && lower != *name && lower_err != ENOENT) err = lower_err;
    }
    if (in) {
      open_.UseInput(std::move(in), *name);
      screen_.Put(kLineEnd);
      return true;
    }
    screen_.PutString(OpenFailureText(err));
    screen_.Put(kLineEnd);
  }
}

bool FileDialogue::AskOutputFile(std::string_view ext) {
  for (;;) {
    auto name = AskFileName("out> ", ext);
    if (!name) return false;
    auto file = files_.CreateOutput(*name, open_.input());
    screen_.Put(kLineEnd);
    if (file) {
      open_.UseOutput(std::move(file));
      return true;
    }
  }
}

}  // namespace kestryn
