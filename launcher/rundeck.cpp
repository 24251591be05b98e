#include "launcher/rundeck.h"

#include "banners/maker_banner.h"
#include "launcher/rundeck_info.h"
#include "platform/text/byte_streams.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

constexpr std::string_view kProgramPrompt = "Enter the program name -->";
constexpr std::string_view kArgumentPrompt = "Enter the argument list -->";
constexpr std::string_view kMenuPrompt = " -->";
constexpr std::string_view kInterpreter = "c:command.com";
// The listing: the programs here (the .exe names and every file with an
// execute bit, as a Linux user knows them), the .com names, then a pause.
constexpr std::array<std::string_view, 3> kListingTails{"/cdir/w/x *.exe", "/cdir/w *.com", "/cpause"};

constexpr std::string_view kDashes = "------------------------------------------------------------------";
constexpr std::string_view kMenuBlank = "|                                               |";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class Rundeck {
 public:
  Rundeck(LineInput& input, ByteSink& out, ProcessRunner& runner, const FileSystem* files)
      : input_(input),
        out_(out),
        runner_(runner),
        answers_(input),
        program_names_{.files = files, .prompt = kProgramPrompt, .kind = NameKind::kPrograms} {}

  int Run() {
    for (std::string_view row : kShortBannerRows) Line(row);
    for (std::string_view row : kRundeckNoteRows) Line(row);
    AskProgramAndArguments();
    Start(program_, arguments_);
    for (;;) {
      Write(kCrLf);
      Write(kCrLf);
      for (std::string_view row : kRundeckMenuRows) Line(row);
      Write(kMenuPrompt);
      int key = MenuKey();
      Write(kCrLf);
      switch (key) {
        case 'a': break;
        case 's':
          AskArguments();
          Write(kCrLf);
          Write(kCrLf);
          break;
        case 'd':
          AskProgramAndArguments();
          Write(kCrLf);
          Write(kCrLf);
          break;
        case 'l':
          Write(kCrLf);
          for (std::string_view tail : kListingTails) Start(kInterpreter, tail);
          continue;
        case 'm': Start(kInterpreter, ""); continue;
        default: out_.Flush(); return 0;
      }
      Start(program_, arguments_);
    }
  }

 private:
  // "Enter the program name -->" on a line of its own, then the argument list.
  void AskProgramAndArguments() {
    Write(kCrLf);
    Write(kProgramPrompt);
    Ask(program_, program_names_.files ? &program_names_ : nullptr);
    AskArguments();
  }
  // "Enter the argument list -->" on a line of its own.
  void AskArguments() {
    Write(kCrLf);
    Write(kArgumentPrompt);
    Ask(arguments_);
  }

  // The terminal echoes the Enter that ends a typed line or menu key as a
  // whole line end, where the PC echoed only a carriage return; the line end
  // the program writes next is then only a carriage return, so no empty
  // line comes between a typed answer and what follows.
  void Write(std::string_view s) {
    const bool echoed = echoed_line_end_;
    echoed_line_end_ = false;
    const std::string_view written = echoed && s == kCrLf ? std::string_view("\r") : s;
    out_.Write(written);
    if (!written.empty()) at_line_start_ = written.back() == '\n' || written.back() == '\r';
  }
  void Line(std::string_view row) {
    Write(row);
    Write(kCrLf);
  }

  void Ask(std::string& value, const LineCompletion* names = nullptr) {
    answers_.Ask(value, names);
    if (answers_.interrupted()) throw ProgramExit{kExitAsSigint};
    echoed_line_end_ = answers_.read_terminal_line();
  }

  // One key, echoed: by the terminal, or here for a stream. Input that has
  // ended gives no key: the program ends as a line program does there.
  int MenuKey() {
    int key = input_.ReadKey(true);
    if (key == ByteSource::kEnd) throw ProgramExit{kExitInterrupted};
    if (key == kCtrlC && !input_.terminal()) throw ProgramExit{kExitAsSigint};
    echoed_line_end_ = input_.terminal() && key == '\n';
    if (!input_.terminal()) {
      // Enter echoes as the terminal shows it: a whole line end.
      char c = static_cast<char>(key);
      out_.Write(key == '\n' ? kCrLf : std::string_view(&c, 1));
    }
    return key;
  }

  // The child writes to the same screen: what we wrote must be out first.
  // A program that cannot be started is named, with the reason, on a line
  // of its own, which the menu's line end closes; one that ran leaves the
  // screen as it left it.
  void Start(std::string_view path, std::string_view tail) {
    const bool at_line_start = at_line_start_ || echoed_line_end_;
    echoed_line_end_ = false;
    out_.Flush();
    const RunStatus status = RunProgram(runner_, path, tail);
    at_line_start_ = true;
    if (const std::string line = StartFailureLine(kRundeckInfo.name, status); !line.empty()) {
      if (!at_line_start) Write(kCrLf);
      Write(line);
    }
  }

  LineInput& input_;
  ByteSink& out_;
  ProcessRunner& runner_;
  WordAnswers answers_;
  LineCompletion program_names_;
  std::string program_;
  std::string arguments_;
  bool echoed_line_end_ = false;
  bool at_line_start_ = true;  // what we wrote last ended its line
};

}  // namespace

const std::array<std::string_view, 13> kRundeckNoteRows{
    kDashes,
    "|      EXE/COM RUNDECK by Edwin K. Vorley, 1987                  |",
    kDashes,
    "|     NOTE- this replaces the command-line format of many        |",
    "|           programs which originally utilized a command         |",
    "|           line format.  The .exe or .com file which this       |",
    "|           shell program is to run must be in the same          |",
    "|           directory as this program is to run or the RUNDECK   |",
    "|           program will not be able to find it and              |",
    "|           will then terminate (after first receiving the       |",
    "|           infamous Abort, Retry, or Fail? message.             |",
    "|                     E. K. Vorley  03/14/87                     |",
    kDashes,
};

const std::array<std::string_view, 15> kRundeckMenuRows{
    "|-----------------------------------------------|", kMenuBlank,
    "|  (A)gain - same program & same argument list  |", kMenuBlank,
    "|  (S)ame program with different argument list  |", kMenuBlank,
    "|  (D)ifferent program                          |", kMenuBlank,
    "|  (L)isting of .exe & .com files on drive A    |", kMenuBlank,
    "|  (M)S-DOS shell - via Command.com             |", kMenuBlank,
    "|  (Q)uit                                       |", kMenuBlank,
    "|------------------------------------------------",
};

void WordAnswers::TakeWord(std::string_view text, std::string& value) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  value.assign(text.substr(start, end - start));
  while (end < text.size() && IsBlank(text[end])) ++end;
  pending_.assign(text.substr(end));
}

void WordAnswers::Ask(std::string& value) { Ask(value, nullptr); }

void WordAnswers::Ask(std::string& value, const LineCompletion* names) {
  read_terminal_line_ = false;
  if (!pending_.empty()) {
    // What is kept always starts with a word: it is taken without a read.
    std::string kept;
    kept.swap(pending_);
    TakeWord(kept, value);
    return;
  }
  LineInput::Line line =
      names ? input_.ReadLine(LineInput::Ends::kLineFeed, *names) : input_.ReadLine(LineInput::Ends::kLineFeed);
  // Input that has ended gives no answer (a last line without a line end
  // does).
  if (line.ended_by_input && line.text.empty()) throw ProgramExit{kExitInterrupted};
  read_terminal_line_ = input_.terminal() && !line.ended_by_input;
  std::string text = std::move(line.text);
  if (!input_.terminal() && text.find(static_cast<char>(kCtrlC)) != std::string::npos) {
    interrupted_ = true;
    return;
  }
  // Ctrl-Z ends the line: what was typed after it on that line is dropped.
  if (std::size_t z = text.find(static_cast<char>(kEndMark)); z != std::string::npos) text.resize(z);
  std::erase(text, '\r');
  if (text.empty()) return;  // Enter alone: the value stays
  TakeWord(text, value);
}

int RunRundeck(LineInput& input, ByteSink& out, ProcessRunner& runner) {
  return RunRundeck(input, out, runner, nullptr);
}

int RunRundeck(LineInput& input, ByteSink& out, ProcessRunner& runner, const FileSystem* files) {
  const int code = Rundeck(input, out, runner, files).Run();
  out.Flush();
  return code;
}

}  // namespace kestryn
