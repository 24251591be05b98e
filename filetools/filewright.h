#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "filetools/dos_files.h"
#include "platform/console/screen_console.h"
#include "platform/posix/process_runner.h"
#include "windows/text_windows.h"

namespace kestryn {

inline constexpr std::string_view kFilewrightTitle = "Edwin Vorley's Filewright version 5.3";
inline constexpr std::string_view kFilewrightMenu =
    "File Manipulation|Archive|Normal|Read-only|Hidden|System|Info|Shell|Delete file date";
inline constexpr std::string_view kCommandInterpreter = "c:\\command.com";

// The menu's choices.
enum FilewrightChoice : unsigned {
  kChoiceEscaped = 0,
  kChoiceArchive = 1,
  kChoiceNormal,
  kChoiceReadOnly,
  kChoiceHidden,
  kChoiceSystem,
  kChoiceInfo,
  kChoiceShell,
  kChoiceDeleteDate,
};

// The windowed attribute tool: a file name, an action from the pull-down
// menu, the result in a box, and the question whether there is another file.
//
// Every pass opens a name box, a menu and an action box over those of the
// pass before, at the same places. The boxes never overlap one of another
// kind, so what a box of an earlier pass still contributes is its picture
// where no newer box of its kind covers it: nowhere, except the last menu left
// open, which Esc in a later menu brings back. The superseded boxes are
// closed right away (raised, then closed over their successors, which leaves
// every cell and the cursor as they were), so the window stack stays a
// handful of windows however many files are processed.
class Filewright {
 public:
  Filewright(ScreenIo& s, ProcessRunner& runner) : Filewright(s, runner, false) {}
  // For tests: one that never releases a box, as the layout was first drawn;
  // the screen must come out the same either way.
  static Filewright KeepingEveryBox(ScreenIo& s, ProcessRunner& runner) { return Filewright(s, runner, true); }
  // Runs until 'n' is answered; gives the exit code.
  int Run();
  const TextWindows& windows() const { return windows_; }

 private:
  Filewright(ScreenIo& s, ProcessRunner& runner, bool keep_every_box);
  void Pass();
  std::unique_ptr<AttributeFile> AskName(std::string& name);
  void Act(unsigned choice, const std::string& name, AttributeFile& file);
  // Replaces the menu left open with a plain window of the same picture whose
  // handle is ours, so it can be let go when a newer menu covers it.
  WindowHandle KeepMenu();
  void ShowChoices(std::span<const std::string> choices);
  // Closes a box of an earlier pass that a box of the same kind now covers.
  void Release(std::optional<WindowHandle>& old);

  ScreenIo& s_;
  ProcessRunner& runner_;
  bool keep_every_box_;
  TextWindows windows_;
  WindowHandle input_{};
  std::optional<WindowHandle> name_box_;
  std::optional<WindowHandle> kept_menu_;
  std::optional<WindowHandle> action_box_;
};

// The program's entry: the screen and the runner for its Shell item.
int RunFilewright(ScreenIo& s, ProcessRunner& runner);

}  // namespace kestryn
