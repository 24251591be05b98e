#include "filetools/filewright.h"

#include <vector>

#include "platform/console/in_out.h"
#include "platform/posix/file_system.h"
#include "platform/text/program_exit.h"
#include "windows/pull_down_menu.h"

namespace kestryn {
namespace {

struct Box {
  int top, left, bottom, right;
  std::string_view title;
};
constexpr Box kProgramBox{1, 13, 3, 63, "PROGRAM"};
constexpr Box kInputBox{5, 3, 7, 79, "Input"};
constexpr Box kActionBox{18, 40, 23, 79, "Action"};
constexpr Box kNameBox{20, 3, 23, 35, "Filename"};
constexpr int kMenuRow = 8;
constexpr int kMenuColumn = 26;

// What the attribute actions write, and the word they set.
struct AttributeAction {
  std::string_view message;
  std::uint16_t word;
};
constexpr AttributeAction kAttributeActions[] = {
    {"Set archive bit to on", dos_attr::kArchive},  // kChoiceArchive
    {"Make a normal file", dos_attr::kNormal},     {"Make a read-only file", dos_attr::kReadOnly},
    {"Make a hidden file", dos_attr::kHidden},     {"Make a system file", dos_attr::kSystemFile},  // kChoiceSystem
};

WindowHandle Open(TextWindows& windows, const Box& b) {
  return windows.OpenTextWindow(b.top, b.left, b.bottom, b.right, true, b.title);
}

}  // namespace

Filewright::Filewright(ScreenIo& s, ProcessRunner& runner, bool keep_every_box)
    : s_(s), runner_(runner), keep_every_box_(keep_every_box), windows_(s.video, &s.io) {}

int Filewright::Run() {
  s_.io.ClearScreen();
  Open(windows_, kProgramBox);
  s_.io.WriteString(kFilewrightTitle);
  input_ = Open(windows_, kInputBox);
  int again = 'y';
  while (again != 'n') {
    Pass();
    s_.io.WriteLn();
    s_.io.WriteString("Is there another file ? ");
    again = s_.io.ReadKey();
    s_.io.WriteLn();
  }
  return kExitNormal;
}

std::unique_ptr<AttributeFile> Filewright::AskName(std::string& name) {
  for (;;) {
    // A failed name is followed straight by the prompt again, on the same row.
    s_.io.WriteString("Enter name of file ---> ");
    // Tab's choices go to the Action box.
    const NameEntry names{NameKind::kFiles, [this](std::span<const std::string> choices) { ShowChoices(choices); }};
    s_.io.ReadWord(name, kLongestTypedName, names);
    if (std::unique_ptr<AttributeFile> file = OpenExistingFile(s_.io.files(), name)) return file;
  }
}

void Filewright::Pass() {
  std::string name;
  std::unique_ptr<AttributeFile> file = AskName(name);

  std::optional<WindowHandle> old_name_box = name_box_;
  name_box_ = Open(windows_, kNameBox);
  s_.io.WriteString(name);
  Release(old_name_box);

  const MenuChoice choice = PullDownMenu(windows_, s_.keys, kMenuRow, kMenuColumn, kFilewrightMenu, 0, false);
  const bool chosen = choice.kind == MenuChoice::kItem;
  // A chosen item leaves the menu on the screen; Esc closes it.
  if (chosen && !keep_every_box_) {
    std::optional<WindowHandle> old_menu = kept_menu_;
    kept_menu_ = KeepMenu();
    Release(old_menu);
  }

  std::optional<WindowHandle> old_action_box = action_box_;
  action_box_ = Open(windows_, kActionBox);
  Release(old_action_box);

  Act(chosen ? choice.item : kChoiceEscaped, name, *file);
  CloseCheckedFile(file);
  windows_.RaiseTextWindow(input_, true);
}

void Filewright::Act(unsigned choice, const std::string& name, AttributeFile& file) {
  InOut& io = s_.io;
  switch (choice) {
    case kChoiceArchive:
    case kChoiceNormal:
    case kChoiceReadOnly:
    case kChoiceHidden:
    case kChoiceSystem: {
      const AttributeAction& a = kAttributeActions[choice - kChoiceArchive];
      io.WriteString(a.message);
      io.WriteLn();
      // What was seen at the open may have changed while the menu waited.
      file.Refresh();
      SetAttributeWord(file, a.word);
      break;
    }
    case kChoiceInfo:
      file.Refresh();
      ShowFileInfo(io, name, file);
      break;
    case kChoiceShell:
      io.WriteLn();
      io.WriteString("Shell out to DOS");
      io.WriteLn();
      RunProgram(runner_, kCommandInterpreter, "");
      break;
    case kChoiceDeleteDate:
      io.WriteString("Delete file date");
      io.WriteLn();
      file.Refresh();
      ZeroFileDate(file);
      break;
    default:  // Esc: the action box stays empty
      break;
  }
}

// The choices of a name in the Action box, as many as it holds; the input
// box is current again after, its cursor behind the typed text.
void Filewright::ShowChoices(std::span<const std::string> choices) {
  const int row = s_.video.CursorRow();
  const int col = s_.video.CursorCol();
  std::optional<WindowHandle> old_action_box = action_box_;
  action_box_ = Open(windows_, kActionBox);
  Release(old_action_box);
  const Rect area = windows_.output_area();
  const auto width = static_cast<std::size_t>(area.right - area.left + 1);
  const auto height = static_cast<std::size_t>(area.bottom - area.top + 1);
  const std::vector<std::string> rows = ChoiceRows(choices, s_.keys.utf8(), width, height);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) s_.io.WriteLn();
    s_.io.WriteString(rows[i]);
  }
  windows_.RaiseTextWindow(input_, false);
  s_.video.SetCursor(row, col);
}

WindowHandle Filewright::KeepMenu() {
  // The menu is the current window; its output area lies inside its frame.
  const Rect inside = windows_.output_area();
  const Rect box{inside.top - 1, inside.left - 1, inside.bottom + 1, inside.right + 1};
  const ScreenModel& screen = s_.screen;
  std::vector<Cell> picture;
  for (int r = box.top; r <= box.bottom; ++r)
    for (int c = box.left; c <= box.right; ++c) picture.push_back(screen.at(r, c));

  windows_.CloseTextWindow();
  WindowHandle kept = windows_.OpenTextWindow(box.top, box.left, box.bottom, box.right, false, "");
  std::size_t i = 0;
  for (int r = 0; r <= box.bottom - box.top; ++r) {
    for (int c = 0; c <= box.right - box.left; ++c, ++i) {
      windows_.SetWindowCursor(r, c);
      windows_.PutCell(picture[i].ch, picture[i].attr);
    }
  }
  windows_.ParkCursor();  // where the menu leaves it
  return kept;
}

void Filewright::Release(std::optional<WindowHandle>& old) {
  if (!old || keep_every_box_) return;
  // Raising with redraw saves the current window (its successor, or a window
  // above it); closing the raised one restores its rectangle from the
  // windows below, where the successor now covers it, and gives the current
  // window and its cursor back. The model ends cell for cell as it was.
  windows_.RaiseTextWindow(*old, true);
  windows_.CloseTextWindow();
  old.reset();
}

int RunFilewright(ScreenIo& s, ProcessRunner& runner) {
  Filewright program(s, runner);
  return program.Run();
}

}  // namespace kestryn
