#include "filetools/fileflag.h"

#include <string>
#include <vector>

#include "platform/console/headless_console.h"
#include "platform/text/byte_streams.h"

#include "banners/maker_banner.h"
#include "filetools/dos_files.h"
#include "platform/console/in_out.h"
#include "platform/posix/files.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

constexpr std::string_view kChoiceRows[] = {
    "  n - make file a normal file (undo read-only status)",
    "  r - make file a read-only file",
    "  d - del file date (set file date to 00-00-80)",
};

// Asks until a name opens; a failure asks again on a new line, silently.
std::unique_ptr<AttributeFile> AskExistingFile(InOut& io, std::string& name) {
  for (;;) {
    io.WriteLn();
    io.WriteString("Enter name of file ---> ");
    io.ReadWord(name, kLongestTypedName);
    if (std::unique_ptr<AttributeFile> file = OpenExistingFile(io.files(), name)) return file;
  }
}

void OnePass(InOut& io) {
  std::string name;
  std::unique_ptr<AttributeFile> file = AskExistingFile(io, name);
  io.WriteLn();
  for (std::string_view row : kChoiceRows) {
    io.WriteString(row);
    io.WriteLn();
  }
  io.WriteLn();
  io.WriteString("Enter your selection -->");
  int key = io.ReadKey();
  io.WriteChar(static_cast<unsigned char>(key));
  // What was seen at the open may have changed while the key was awaited.
  if (key == 'n' || key == 'r' || key == 'd') file->Refresh();
  switch (key) {
    case 'n': SetAttributeWord(*file, dos_attr::kNormal); break;
    case 'r': SetAttributeWord(*file, dos_attr::kReadOnly); break;
    case 'd': ZeroFileDate(*file); break;
    default: break;
  }
  CloseCheckedFile(file);
}

enum class Action { kWord, kZeroDate, kInfo };

struct ActionOption {
  OptionDef option;
  Action action;
  std::uint16_t word;
};
// RunFileflagCommand copies the options in this order and uses the parsed index to come back to
// this table, so the two must stay in step. The word counts only for kWord.
constexpr ActionOption kActions[] = {
    {{"normal", 0, false}, Action::kWord, dos_attr::kNormal},
    {{"read-only", 0, false}, Action::kWord, dos_attr::kReadOnly},
    {{"archive", 0, false}, Action::kWord, dos_attr::kArchive},
    {{"hidden", 0, false}, Action::kWord, dos_attr::kHidden},
    {{"system", 0, false}, Action::kWord, dos_attr::kSystemFile},
    {{"zero-date", 0, false}, Action::kZeroDate, 0},
    {{"info", 0, false}, Action::kInfo, 0},
};

// The Info lines as plain text: the line-end mark becomes a newline.
class TextLines final : public CharWriter {
 public:
  void PutChar(unsigned char c) override { text_.push_back(c == kLineEnd ? '\n' : static_cast<char>(c)); }
  void ClearScreen() override {}
  std::string& text() { return text_; }

 private:
  std::string text_;
};

}  // namespace

int RunFileflagCommand(std::span<const std::string> args, const ProgramInfo& info, const FileSystem& files,
                       StandardStreams& streams) {
  // Not in the help: the actions, one a line, for the bash completion.
  if (args.size() == 1 && args[0] == "--list-actions") {
    std::string listing;
    for (const ActionOption& a : kActions) listing.append("--").append(a.option.long_name).append("\n");
    return WriteListing(streams, info, listing);
  }
  std::vector<OptionDef> defs;
  for (const ActionOption& a : kActions) defs.push_back(a.option);
  const ParsedArguments parsed = ParseArguments(args, defs);
  auto usage = [&](const std::string& text) {
    streams.Error(UsageError(info, text));
    return kExitUsage;
  };
  if (!parsed.error.empty()) return usage(parsed.error);
  if (parsed.options.size() != 1) return usage("one ACTION is needed");
  if (parsed.operands.empty()) return usage("a FILE is needed");
  const ActionOption& action = kActions[parsed.options.front().index];

  int err = 0;
  std::unique_ptr<OutputFile> out;
  if (action.action == Action::kInfo && !(out = streams.Output(nullptr, &err))) {
    streams.Error(FailureLine(info, kStandardOutputName, err));
    return kExitFailure;
  }
  int code = kExitNormal;
  for (const std::string& name : parsed.operands) {
    AttributeProblem problem;
    std::unique_ptr<AttributeFile> file = OpenExistingFile(files, name, &problem.err);
    if (file) {
      switch (action.action) {
        case Action::kWord: SetAttributeWord(*file, action.word, &problem); break;
        case Action::kZeroDate: ZeroFileDate(*file, &problem); break;
        case Action::kInfo: {
          TextLines lines;
          HeadlessConsole console(files, &lines);
          if (parsed.operands.size() > 1) lines.text() += StandardStreams::Printable(name) + ":\n";
          problem = ShowFileInfo(console.io(), name, *file);
          if (lines.text().empty() || lines.text().back() != '\n') lines.text() += '\n';
          out->Write(lines.text());
          break;
        }
      }
      const int close_err = CloseCheckedFile(file);
      if (!problem) problem.err = close_err;
    }
    if (problem) {
      streams.Error(std::string(info.name) + ": " + name + ": " + problem.Describe());
      code = kExitFailure;
    }
  }
  if (out) {
    if (int e = out->Close()) {
      streams.Error(FailureLine(info, kStandardOutputName, e));
      code = kExitFailure;
    }
  }
  return code;
}

int RunFileflag(InOut& io) {
  ShowLongBanner(io);
  io.WriteString(kFileflagTitle);
  io.WriteLn();
  io.WriteString(kFileflagNotice);
  io.WriteLn();
  // Any value but 'n' lets the first pass run. Afterwards only a lower-case n ends the loop; 'N'
  // or Enter starts another pass.
  int again = 'y';
  while (again != 'n') {
    OnePass(io);
    io.WriteLn();
    io.WriteString("Is there another file ? ");
    again = io.ReadKey();
  }
  return kExitNormal;
}

}  // namespace kestryn
