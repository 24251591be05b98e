#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestryn {

class EntryEditor;
class FileSystem;
class OpenFiles;
class ScreenOutput;

// The converters' file dialogue: "in> " and "out> ", a name typed (Tab
// completes it at a terminal), opened into the open files.
class FileDialogue {
 public:
  FileDialogue(EntryEditor& entry, ScreenOutput& screen, OpenFiles& open, const FileSystem& files)
      : entry_(entry), screen_(screen), open_(open), files_(files) {}

  // See InOut::AskInputFile and InOut::AskOutputFile.
  bool AskInputFile(std::string_view ext);
  bool AskOutputFile(std::string_view ext);

 private:
  std::optional<std::string> AskFileName(std::string_view prompt, std::string_view ext);

  EntryEditor& entry_;
  ScreenOutput& screen_;
  OpenFiles& open_;
  const FileSystem& files_;
  bool typed_with_period_ = false;  // the last name asked for took the default extension
};

}  // namespace kestryn
