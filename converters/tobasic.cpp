#include "converters/tobasic.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "converters/fast_lines.h"
#include "converters/source_templates.h"
#include "platform/console/stream_console.h"
#include "platform/posix/dos_text.h"
#include "platform/posix/files.h"
#include "platform/text/byte_streams.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

constexpr std::string_view kNotice = "(C) 1988 Edwin K. Vorley";
constexpr std::string_view kQuestion = "ENTER FILE TO BE CHANGED TO BASIC(TYPE EXTENSION)";
constexpr std::string_view kRedo = "Redo from start";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kWrittenTo = "BASIC program written to ";

// The error numbers the report can print.
constexpr std::array kKnownErrors{
    basic_error::kIllegalFunctionCall,
    basic_error::kOutOfMemory,
    basic_error::kBadFileNumber,
    basic_error::kFileNotFound,
    basic_error::kFileAlreadyOpen,
    basic_error::kDeviceIo,
    basic_error::kDiskFull,
    basic_error::kInputPastEnd,
    basic_error::kBadFileName,
    basic_error::kTooManyFiles,
    basic_error::kPermissionDenied,
    basic_error::kPathNotFound,
};

struct ErrnoMapping {
  int err;
  int error;
};
constexpr std::array kErrnoMappings{
    ErrnoMapping{ENOTDIR, basic_error::kPathNotFound},
    ErrnoMapping{EBADF, basic_error::kBadFileNumber},
    ErrnoMapping{EISDIR, basic_error::kBadFileName},
    ErrnoMapping{ENAMETOOLONG, basic_error::kBadFileName},
    ErrnoMapping{EINVAL, basic_error::kBadFileName},
    ErrnoMapping{EILSEQ, basic_error::kBadFileName},
    ErrnoMapping{ELOOP, basic_error::kBadFileName},
    ErrnoMapping{EBUSY, basic_error::kFileAlreadyOpen},
    ErrnoMapping{ETXTBSY, basic_error::kFileAlreadyOpen},
    ErrnoMapping{EACCES, basic_error::kPermissionDenied},
    ErrnoMapping{EPERM, basic_error::kPermissionDenied},
    ErrnoMapping{EROFS, basic_error::kPermissionDenied},
    ErrnoMapping{ENOSPC, basic_error::kDiskFull},
    ErrnoMapping{EFBIG, basic_error::kDiskFull},
    ErrnoMapping{EDQUOT, basic_error::kDiskFull},
    ErrnoMapping{EMFILE, basic_error::kTooManyFiles},
    ErrnoMapping{ENFILE, basic_error::kTooManyFiles},
    ErrnoMapping{kNotRegularFile, basic_error::kBadFileName},
    ErrnoMapping{kOwnerNotKept, basic_error::kPermissionDenied},
    ErrnoMapping{kModeNotKept, basic_error::kPermissionDenied},
    ErrnoMapping{kAttributesNotKept, basic_error::kPermissionDenied},
};

// Only the ASCII letters are folded, whatever the locale; other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compared as DOS compares them: without regard to letter case.
bool SameNameAnyCase(std::string_view a, std::string_view b) {
  // Equal lengths are needed before the loop, which indexes b by the length of a.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

class Tobasic {
 public:
  Tobasic(LineInput& input, ByteSink& screen, const FileSystem& files)
      : input_(input), screen_(screen), files_(files) {}

  int Run() {
    // The console passes the clear on only to a terminal that can take it:
    // a file or a pipe gets the text alone.
    StreamConsole(screen_, /*control_glyphs=*/false, /*utf8=*/true, /*can_clear=*/true).ClearScreen();
    Show(kNotice);
    Show(kQuestion);
    std::optional<BasicFailure> failure;
    // Memory running out (a name line of no end) is BASIC's error 7, not a
    // crash.
    bool asked = false;
    std::optional<std::string> output;
    try {
      std::string name = AskName();
      asked = true;
      // The naming rule on the file's own name, the program beside it.
      output = BasicOutputBeside(name);
      failure = ConvertBasicFile(files_, name, output, &screen_);
    } catch (const std::bad_alloc&) {
      failure = BasicFailure{basic_error::kOutOfMemory, asked ? "while converting" : "while reading the answer"};
    }
    if (failure) return Fail(failure->error, failure->where);
    screen_.Write(kWrittenTo);
    Show(*output);
    return 0;
  }

 private:
  void Show(std::string_view line) {
    screen_.Write(line);
    screen_.Write(kCrLf);
  }

  std::string AskName() {
    for (;;) {
      // Tab completes the name at a terminal; a name may stand in quotes.
      LineInput::Line answer = input_.ReadLine(LineInput::Ends::kReturnOrLineFeed,
                                               LineCompletion{.files = &files_, .prompt = "", .quotes = true});
      // Input that has ended gives no answer (a last line without a line
      // end does).
      if (answer.ended_by_input && answer.text.empty()) throw ProgramExit{kExitInterrupted};
      // The terminal echoes what is typed; a script's answer is echoed here.
      if (!input_.terminal()) Show(answer.text);
      if (std::optional<std::string> item = BasicAnswerItem(answer.text)) return *item;
      screen_.Write(kCrLf);
      Show(kRedo);
    }
  }

  // The error report, its number line within one screen line; end of input
  // at its key ends the program as a key does.
  int Fail(int error, std::string_view where) {
    screen_.Write(kCrLf);
    screen_.Write(BasicErrorHeading(error));
    screen_.Write(" in TOBASIC ");
    screen_.Write(where);
    screen_.Write(kCrLf);
    screen_.Write(kCrLf);
    screen_.Write(kHitAnyKey);
    // Input typed earlier is dropped before the wait, so that it does not dismiss the report
    // unread.
    input_.DiscardTypeAhead();
    input_.ReadKey(false);
    screen_.Write(kCrLf);
    return 1;
  }

  LineInput& input_;
  ByteSink& screen_;
  const FileSystem& files_;
};

// The BASIC error texts the command line reports.
struct ErrorName {
  int error;
  std::string_view text;
};
// Holds the same twelve numbers as kKnownErrors. A new number belongs in both lists, or one of the
// two reports calls it unprintable.
constexpr std::array kErrorTexts{
    ErrorName{basic_error::kIllegalFunctionCall, "Illegal function call"},
    ErrorName{basic_error::kOutOfMemory, "Out of memory"},
    ErrorName{basic_error::kBadFileNumber, "Bad file number"},
    ErrorName{basic_error::kFileNotFound, "File not found"},
    ErrorName{basic_error::kFileAlreadyOpen, "File already open"},
    ErrorName{basic_error::kDeviceIo, "Device I/O error"},
    ErrorName{basic_error::kDiskFull, "Disk full"},
    ErrorName{basic_error::kInputPastEnd, "Input past end"},
    ErrorName{basic_error::kBadFileName, "Bad file name"},
    ErrorName{basic_error::kTooManyFiles, "Too many files"},
    ErrorName{basic_error::kPermissionDenied, "Permission denied"},
    ErrorName{basic_error::kPathNotFound, "Path not found"},
};

}  // namespace

std::string_view BasicErrorText(int error) {
  for (const ErrorName& e : kErrorTexts)
    if (e.error == error) return e.text;
  return "Unprintable error";
}

namespace {

// tobasic's lines are QuickBASIC's: PRINT"text", a line over a BASIC line's
// 255 characters in PRINT"..."; pieces that print on one line.
const SourceTemplate& BasicTemplate() { return TemplateFor(Language::kQuickBasic); }

// The PRINT lines of a text as it is read, a buffer at a time: a plain line
// (no quote, no control character, short enough) goes out straight from
// the input buffer; any other through WritePiece, a piece at a time, so
// that a line of any length takes no more memory than a piece.
class BasicLines {
 public:
  BasicLines(OutputFile& out, ByteSink* screen)
      : out_(out),
        screen_(screen),
        tpl_(BasicTemplate()),
        scanner_(TextSyntax::kBasic),
        forms_(TextSyntax::kBasic),
        block_(new char[kBlock + kBlockRoom]) {
    suffix_.assign(tpl_.line_suffix);
    suffix_.append(kCrLf);
    prefix_bytes_ = MakeShort(tpl_.line_prefix);
    suffix_bytes_ = MakeShort(suffix_);
  }

  enum class Step { kMore, kEndOfText, kCrAtTheEnd, kStopped };

  // The lines of buf from pos, as far as buf goes; pos ends behind what was
  // taken (before a 26, or before a CR that ends buf, whose LF may follow).
  Step Take(std::string_view buf, std::size_t& pos) {
    StopFinder stops(scanner_, buf);
    while (pos < buf.size()) {
      if (out_.error()) return Step::kStopped;
      // Lines that are not shown go the shortest way while they can.
      if (!screen_ && line_.empty() && !started_) {
        LineRun run{.most_lines = static_cast<std::size_t>(-1), .most_bytes = static_cast<std::size_t>(-1)};
        const LineCopier copier{scanner_, forms_, prefix_bytes_, suffix_bytes_};
        len_ = static_cast<std::size_t>(copier.Copy(buf, pos, stops, block_.get() + len_, block_.get() + kBlock, run) -
                                        block_.get());
        if (len_ >= kBlock) Flush();
        if (run.taken != 0) {
          pos += run.taken;
          continue;
        }
      }
      const char* p = buf.data() + pos;
      const std::size_t rest = buf.size() - pos;
      std::size_t n = 0;
      bool plain = false;
      const bool fresh = line_.empty() && !started_;
      if (fresh) {
        n = scanner_.PlainRun(p, rest);
        plain = n < rest && (p[n] == '\r' || p[n] == '\n') && scanner_.PlainLine({p, n});
      }
      if (!plain) n += DosRunEnd({p + n, rest - n});
      if (n == rest) {
        AddText({p, n});  // the line goes on past what is buffered
        pos = buf.size();
        return Step::kMore;
      }
      if (static_cast<unsigned char>(p[n]) == kEndMark) {
        AddText({p, n});
        pos += n;
        return Step::kEndOfText;
      }
      if (plain) {
        Put(tpl_.line_prefix);
        Put({p, n});
        Put(suffix_);
      } else if (fresh) {
        EndLine({p, n});
      } else {
        AddText({p, n});
        EndLine(line_);
        line_.clear();
      }
      if (p[n] == '\n') {
        pos += n + 1;
      } else if (n + 1 < rest) {
        pos += n + 1 + (p[n + 1] == '\n' ? 1 : 0);
      } else {
        pos += n;
        return Step::kCrAtTheEnd;
      }
    }
    return Step::kMore;
  }

  // The end of the text: a last line without a line end is a line too.
  void EndText() {
    if (!line_.empty() || started_) EndLine(line_);
    line_.clear();
    Flush();
  }

  // What is gathered, handed on to the output file.
  void Flush() {
    if (len_ > 0) out_.Write({block_.get(), len_});
    len_ = 0;
  }

 private:
  // The program is gathered in a block this large, with room after it for
  // the longest line.
  static constexpr std::size_t kBlock = 1 << 18;
  static constexpr std::size_t kBlockRoom = kMostPieceBytes + 2 * kShortSize;

  void Put(std::string_view s) {
    if (screen_) screen_->Write(s);
    if (s.size() > kBlockRoom) {
      Flush();
      out_.Write(s);
      return;
    }
    std::memcpy(block_.get() + len_, s.data(), s.size());
    len_ += s.size();
    if (len_ >= kBlock) Flush();
  }

  // Text of the current line, written in pieces as they fill: a piece goes
  // out once more of the line is known than it can take, so that it is
  // never cut inside a UTF-8 character.
  void AddText(std::string_view text) {
    while (!text.empty() && !out_.error()) {
      const std::size_t take = std::min(kLinePiece + 4 - line_.size(), text.size());
      line_.append(text.substr(0, take));
      text.remove_prefix(take);
      if (line_.size() > kLinePiece + 3) line_.erase(0, Piece(line_, false));
    }
  }

  // The rest of a line, which ends after text.
  void EndLine(std::string_view text) {
    do text.remove_prefix(Piece(text, true));
    while (!text.empty() && !out_.error());
    started_ = false;
  }

  std::size_t Piece(std::string_view text, bool line_ends) {
    piece_.clear();
    TextProblem problem;  // BASIC prints every byte: there is none
    const std::size_t taken = WritePiece(tpl_, text, !started_, line_ends, piece_, problem);
    started_ = true;
    Put(piece_);
    return taken;
  }

  OutputFile& out_;
  ByteSink* screen_;
  const SourceTemplate& tpl_;
  const PlainScanner scanner_;
  const FixedForms forms_;
  std::unique_ptr<char[]> block_;
  std::size_t len_ = 0;
  ShortBytes prefix_bytes_, suffix_bytes_;
  std::string suffix_;  // the closing quote and the line end
  std::string line_;    // the current line's bytes not written yet
  std::string piece_;
  bool started_ = false;  // a piece of the current line has been written
};

}  // namespace

std::optional<BasicFailure> ConvertToBasic(InputFile& in, OutputFile& out, ByteSink* screen) {
  auto fail = [&](int error, std::string_view where) {
    out.Discard();
    return BasicFailure{error, where};
  };
  constexpr std::string_view kReading = "while reading the input file";
  constexpr std::string_view kWriting = "while writing the output file";
  out.Write("CLS");
  out.Write(kCrLf);
  if (screen) {
    screen->Write("CLS");
    screen->Write(kCrLf);
  }
  DosTextReader reader(in);
  if (reader.AtEnd()) {
    if (in.read_error()) return fail(BasicErrorFor(in.read_error(), false), kReading);
    return fail(basic_error::kInputPastEnd, kReading);
  }
  BasicLines lines(out, screen);
  for (;;) {
    const std::string_view buf = reader.Peek();
    if (buf.empty()) {
      lines.EndText();
      break;
    }
    std::size_t pos = 0;
    const BasicLines::Step step = lines.Take(buf, pos);
    reader.Skip(pos);
    if (step == BasicLines::Step::kStopped) break;
    if (step == BasicLines::Step::kEndOfText) {
      lines.EndText();
      break;
    }
    if (step == BasicLines::Step::kCrAtTheEnd) reader.SkipLineEnd();
  }
  if (out.error()) return fail(BasicErrorFor(out.error(), false), kWriting);
  if (in.read_error()) return fail(BasicErrorFor(in.read_error(), false), kReading);
  if (int e = out.Close()) return BasicFailure{BasicErrorFor(e, false), kWriting};
  return std::nullopt;
}

namespace {

// The error for a name that would not open: 76 when its directory is missing.
int ErrorForName(const FileSystem& files, int err, const std::string& name) {
  bool dir_missing = false;
  if (err == ENOENT) {
    // A name without a slash has no directory part to test, so ENOENT then means the file itself:
    // missing.txt gives 53, while nodir/x.txt gives 76 when nodir does not exist.
    if (std::size_t slash = name.rfind('/'); slash != std::string::npos) {
      int dir_err = 0;
      // Missing only when the system says so: a directory that may not be
      // listed (EACCES) is there all the same.
      files.OpenInput(slash == 0 ? "/" : name.substr(0, slash), &dir_err);
      dir_missing = dir_err == ENOENT || dir_err == ENOTDIR;
    }
  }
  return BasicErrorFor(err, dir_missing);
}

}  // namespace

std::optional<BasicFailure> ConvertBasicFile(const FileSystem& files, const std::string& name,
                                             const std::optional<std::string>& output_name, ByteSink* screen,
                                             InputKinds kinds) {
  if (!output_name) return BasicFailure{basic_error::kIllegalFunctionCall, "while making the output name"};

  if (name.empty() || name.find('\0') != std::string::npos)
    return BasicFailure{basic_error::kBadFileName, "while opening the input file"};
  int err = 0;
  std::unique_ptr<InputFile> in = files.OpenInput(name, &err, kinds);
  if (!in) return BasicFailure{ErrorForName(files, err, name), "while opening the input file"};

  if (SameNameAnyCase(*output_name, name))
    return BasicFailure{basic_error::kFileAlreadyOpen, "while opening the output file"};
  std::unique_ptr<OutputFile> out = files.CreateOutput(*output_name, in.get(), &err);
  if (!out) return BasicFailure{ErrorForName(files, err, *output_name), "while opening the output file"};

  return ConvertToBasic(*in, *out, screen);
}

std::optional<std::string> BasicOutputBeside(std::string_view file) {
  const std::size_t slash = file.rfind('/');
  const std::string_view dir = slash == std::string_view::npos ? std::string_view() : file.substr(0, slash + 1);
  const std::string_view own = slash == std::string_view::npos ? file : file.substr(slash + 1);
  if (own.empty()) return std::string(file);  // a directory's name: refused when it is opened
  std::optional<std::string> out = BasicOutputName(own);
  if (!out) return std::nullopt;
  return std::string(dir) + *out;
}

int RunTobasicCommand(std::span<const std::string> args, const ProgramInfo& info, const FileSystem& files,
                      StandardStreams& streams) {
  const ParsedArguments parsed = ParseArguments(args, {});
  if (!parsed.error.empty()) {
    streams.Error(UsageError(info, parsed.error));
    return kExitUsage;
  }
  // The outputs this run has named so far: their directory and own name.
  std::vector<std::pair<FileId, std::string>> outputs;
  int status = 0;
  for (const std::string& name : parsed.operands) {
    std::optional<BasicFailure> failure;
    if (name == "-") {
      int err = 0;
      std::unique_ptr<InputFile> in = streams.Input(&err);
      std::unique_ptr<OutputFile> out = in ? streams.Output(in.get(), &err) : nullptr;
      if (!in || !out)
        failure = BasicFailure{err == EBUSY ? basic_error::kFileAlreadyOpen : BasicErrorFor(err, false), ""};
      else
        failure = ConvertToBasic(*in, *out, nullptr);
    } else {
      const std::optional<std::string> output = BasicOutputBeside(name);
      std::optional<std::pair<FileId, std::string>> named;
      if (output) {
        const std::size_t slash = output->rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : output->substr(0, slash);
        if (std::optional<FileId> dir_id = files.Identify(dir))
          named = std::make_pair(*dir_id, slash == std::string::npos ? *output : output->substr(slash + 1));
      }
      if (named && std::find(outputs.begin(), outputs.end(), *named) != outputs.end()) {
        failure = BasicFailure{basic_error::kFileAlreadyOpen, ""};
      } else {
        if (named) outputs.push_back(*named);
        failure = ConvertBasicFile(files, name, output, nullptr, InputKinds::kAlsoStreams);
      }
    }
    if (failure) {
      streams.Error(std::string(info.name) + ": " + name + ": error " + std::to_string(failure->error) + ": " +
                    std::string(BasicErrorText(failure->error)));
      status = 1;
    }
  }
  return status;
}

std::optional<std::string> BasicOutputName(std::string_view input_name) {
  std::string out(input_name);
  bool has_dot = false;
  // The scan runs over the string it is changing, so a dot overwritten by an earlier one no longer
  // counts. In A.B. the first dot turns the rest into BA, giving A.BA, and the final dot is never
  // seen. Directory parts are not set apart.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '.') continue;
    if (i + 1 == out.size()) return std::nullopt;
    for (std::size_t k = 0; k < 3 && i + 1 + k < out.size(); ++k) out[i + 1 + k] = "BAS"[k];
    has_dot = true;
  }
  if (!has_dot) out += ".BAS";
  return out;
}

std::optional<std::string> BasicAnswerItem(std::string_view answer) {
  std::size_t start = answer.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string();
  std::string_view rest = answer.substr(start);
  std::string_view item;
  std::string_view after;
  // Inside quotes, commas and blanks belong to the name. A missing closing quote takes everything
  // to the end of the answer.
  if (rest.front() == '"') {
    std::size_t close = rest.find('"', 1);
    item = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    if (close != std::string_view::npos) after = rest.substr(close + 1);
  } else {
    std::size_t comma = rest.find(',');
    item = rest.substr(0, comma);
    // The comma stays at the front of after, so even "A," with nothing behind it is refused.
    if (comma != std::string_view::npos) after = rest.substr(comma);
    std::size_t last = item.find_last_not_of(' ');
    item = item.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  // Only spaces may follow the item; a tab after a closing quote refuses the answer, though
  // leading tabs are skipped.
  if (after.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return std::string(item);
}

std::string BasicPrintLines(std::string_view text) {
  std::string lines;
  TextProblem problem;
  bool first = true;
  do {
    text.remove_prefix(WritePiece(BasicTemplate(), text, first, true, lines, problem));
    first = false;
  } while (!text.empty());
  return lines;
}

int BasicErrorFor(int err, bool dir_missing) {
  if (err == ENOENT) return dir_missing ? basic_error::kPathNotFound : basic_error::kFileNotFound;
  for (const ErrnoMapping& m : kErrnoMappings)
    if (m.err == err) return m.error;
  return basic_error::kDeviceIo;
}

std::string BasicErrorHeading(int error) {
  for (int known : kKnownErrors) {
    if (known == error) {
      // Two digits are always made, so 5 shows as 05; this holds for numbers up to 99.
      const char number[] = {static_cast<char>('0' + error / 10), static_cast<char>('0' + error % 10), '\0'};
      return std::string("Error ") + number + " occurred";
    }
  }
  return "Unprintable error";
}

int RunTobasic(LineInput& input, ByteSink& screen, const FileSystem& files) {
  return Tobasic(input, screen, files).Run();
}

}  // namespace kestryn
