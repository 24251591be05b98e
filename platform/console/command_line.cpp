/*
 * Gives the programs their common command-line behaviour: help and version texts, option parsing,
 * standard input and output as files, and the exit status. HandleStandardOptions belongs at the
 * very start, before any file is opened, because it fills closed standard descriptors and records
 * which were closed; a code from it means the program is done. RunCommandLine then runs the
 * program's mode on ProcessStreams, whose Input and Output consult those records. Both routes use
 * ExitStatus to turn a failed write on standard output into a failure.
 */
#include "platform/console/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/console/suite_version.h"
#include "platform/posix/fd_streams.h"
#include "platform/posix/files.h"
#include "platform/posix/signals.h"
#include "platform/posix/write_all.h"
#include "platform/text/byte_streams.h"
#include "platform/text/glyphs.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

// A descriptor of the three that is closed is opened on /dev/null. True when
// it was closed.
bool OpenIfClosed(int fd, int flags) {
  // Only EBADF means that the descriptor is not open; on any other result it is left alone.
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  int null = ::open("/dev/null", flags);
  // open returns the lowest free number, often fd itself. Closing it in that case would undo the
  // repair, so it is moved only when the numbers differ.
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  // Still true if /dev/null could not be opened: the answer is about how the descriptor was found.
  return true;
}

constexpr int kExitFailureCode = 1;

// Standard input was closed when the program started: reading it is an
// error, not an empty text.
bool g_standard_input_closed = false;

// A lone "-" is not an option, but "--" passes this test, so StandardOptions deals with it first.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

std::string VersionLine(const ProgramInfo& info) {
  std::string line(info.name);
  if (!info.version.empty()) line.append(" ").append(info.version);
  line.append(" (KESTRYN suite ").append(kSuiteVersion).append(")\n");
  return line;
}

std::string UsageError(const ProgramInfo& info, std::string_view text) {
  std::string line(info.name);
  line.append(": ").append(text).append("; see '").append(info.name).append(" --help'");
  return line;
}

std::string FailureLine(const ProgramInfo& info, std::string_view what, int err) {
  std::string line(info.name);
  line.append(": ").append(what).append(": ").append(ErrorText(err));
  return line;
}

// Gives 0 once help or version is written, kExitUsage after a refusal, and no value when the
// program should go on.
std::optional<int> StandardOptions(std::span<const std::string> args, const ProgramInfo& info, ByteSink& out,
                                   ByteSink& err) {
  // Up to "--", the first of the two wins, wherever it stands; after it
  // they are operands like any other.
  const auto options_end = std::find(args.begin(), args.end(), "--");
  // With nothing found the search returns options_end, which need not be args.end(), so the result
  // is compared with options_end.
  const auto standard =
      std::find_if(args.begin(), options_end, [](const std::string& a) { return a == "--help" || a == "--version"; });
  if (standard != options_end) {
    out.Write(*standard == "--help" ? std::string(info.help) : VersionLine(info));
    out.Flush();
    return 0;
  }
  // A program that takes arguments judges them itself.
  if (info.takes_arguments || args.empty()) return std::nullopt;
  // The first argument is refused; a "--" first only ends the options, and
  // then what follows it is, if anything does.
  std::string what;
  // "--foo=1" is reported as '--foo', without its value; for "-- x" the argument named is x, and
  // "--" alone is accepted.
  if (args[0] != "--")
    what = IsOption(args[0]) ? "unknown option '" + args[0].substr(0, args[0].find('=')) + "'"
                             : "unexpected argument '" + args[0] + "'";
  else if (args.size() > 1)
    what = "unexpected argument '" + args[1] + "'";
  else
    return std::nullopt;
  // The argument is quoted from the command line, so its control characters are replaced before
  // they reach the terminal.
  err.Write(StandardStreams::Printable(UsageError(info, what)) + "\n");
  err.Flush();
  return kExitUsage;
}

std::optional<int> HandleStandardOptions(int argc, char** argv, const ProgramInfo& info) {
  // All three are filled before anything else is opened; otherwise a later file could be given
  // number 0, 1 or 2 and be taken for a standard stream.
  if (OpenIfClosed(STDIN_FILENO, O_RDONLY)) g_standard_input_closed = true;
  if (OpenIfClosed(STDOUT_FILENO, O_WRONLY)) MarkStandardOutputClosed();
  OpenIfClosed(STDERR_FILENO, O_WRONLY);
  // Writing past a file-size limit then fails with EFBIG, which is reported.
  signals::CatchFileSizeLimit();
  const std::vector<std::string> args = ArgumentsOf(argc, argv);
  std::optional<int> code;
  {
    // Both sinks end with this block, flushing what they hold, before ExitStatus asks for the
    // write error.
    FdSink out(STDOUT_FILENO);
    FdSink err(STDERR_FILENO);
    code = StandardOptions(args, info, out, err);
  }
  // A usage error wrote nothing to standard output, so its code is returned unchanged.
  if (code && *code == 0) return ExitStatus(0, info);
  return code;
}

int ExitStatus(int code, const ProgramInfo& info) {
  const int err = StandardOutputError();
  if (err == 0) return code;
  WriteAll(STDERR_FILENO, FailureLine(info, kStandardOutputName, err) + "\n");
  // A failure code of the program's own is kept; only success is turned into 1.
  return code != 0 ? code : 1;
}

int RunCommandLine(int argc, char** argv, const ProgramInfo& info, CommandMode mode) {
  const std::vector<std::string> args = ArgumentsOf(argc, argv);
  FileSystem files;
  ProcessStreams streams;
  // Stays in force when memory runs out before mode returns a code. Other exceptions are not
  // caught here.
  int code = kExitFailureCode;
  try {
    code = mode(args, info, files, streams);
  } catch (const std::bad_alloc&) {
    streams.Error(std::string(info.name) + ": out of memory");
  }
  return ExitStatus(code, info);
}

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// Runs getopt_long over a private copy of the arguments. Each option found is recorded as its
// index in defs with its value; the first error ends the parse, with no operands filled in.
ParsedArguments ParseArguments(std::span<const std::string> args, std::span<const OptionDef> defs) {
  ParsedArguments parsed;
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  // getopt takes the first entry for the program's name and skips it.
  storage.emplace_back("program");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into storage, which must not change from here on. getopt reorders the
  // pointers, not the strings.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::string short_options = ":";  // a missing value reported as ':'
  std::vector<std::string> long_names;
  long_names.reserve(defs.size());
  std::vector<option> long_options;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].letter) {
      short_options.push_back(defs[i].letter);
      if (defs[i].takes_value) short_options.push_back(':');
    }
    // An empty name is stored too, so that long_names and defs share their indexes.
    long_names.emplace_back(defs[i].long_name);
  }
  // A separate pass, because the c_str pointers must be taken once long_names no longer grows.
  // Option i returns 256 + i, above every letter, so that a single int tells letters and long
  // names apart.
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].long_name.empty()) continue;
    long_options.push_back(option{long_names[i].c_str(), defs[i].takes_value ? required_argument : no_argument, nullptr,
                                  static_cast<int>(256 + i)});
  }
  // getopt_long finds the end of the table by this zero entry.
  long_options.push_back(option{nullptr, 0, nullptr, 0});

  // getopt keeps its state in globals: start afresh, and say nothing itself.
  optind = 0;
  opterr = 0;
  const int argc = static_cast<int>(storage.size());
  for (;;) {
    int long_index = -1;
    int c = ::getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), &long_index);
    if (c == -1) break;
    const std::string given = argv[optind - 1] ? argv[optind - 1] : "";
    // optopt holds the letter for a short option, 256 + i for a known long option used wrongly,
    // and 0 for a long name that was not matched. In the last case the name is taken from the
    // argument itself, up to any '='.
    if (c == '?' || c == ':') {
      std::string name;
      if (optopt != 0 && optopt < 256)
        name = std::string("-") + static_cast<char>(optopt);
      else if (optopt >= 256)
        name = std::string("--").append(defs[static_cast<std::size_t>(optopt - 256)].long_name);
      else
        name = given.substr(0, given.find('='));
      // '?' with a known long option means a value was given where none is taken, as in --list=x.
      parsed.error = c == '?'
                         ? (optopt >= 256 ? "option '" + name + "' takes no value" : "unknown option '" + name + "'")
                         : "option '" + name + "' needs a value";
      return parsed;
    }
    std::size_t which = 0;
    if (c >= 256) {
      which = static_cast<std::size_t>(c - 256);
    } else {
      while (which < defs.size() && defs[which].letter != c) ++which;
    }
    // An option without a value and one given an empty value both end up with an empty string.
    parsed.options.push_back({which, optarg ? std::string(optarg) : std::string()});
  }
  // getopt_long has moved the operands behind the options.
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  return parsed;
}

std::unique_ptr<InputFile> ProcessStreams::Input(int* err) {
  if (g_standard_input_closed) {
    if (err) *err = EBADF;
    return nullptr;
  }
  // The file gets a duplicate numbered 3 or higher, so descriptor 0 stays open in its own right; a
  // program started by exec does not inherit the duplicate.
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    if (err) *err = errno;
    return nullptr;
  }
  // Taken as a name on the command line would be (/dev/stdin is one).
  return InputFromDescriptor(fd, err, InputKinds::kAlsoStreams);
}

std::unique_ptr<OutputFile> ProcessStreams::Output(const InputFile* not_this, int* err) {
  if (StandardOutputClosed()) {
    if (err) *err = EBADF;
    return nullptr;
  }
  int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  struct stat st {};
  // fstat runs only on a good descriptor, so errno belongs to whichever call failed.
  int e = fd < 0 || ::fstat(fd, &st) != 0 ? errno : 0;
  // Writing a regular file that is also being read would feed the output
  // back into the input.
  if (e == 0 && not_this && S_ISREG(st.st_mode) &&
      not_this->id() == FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)})
    e = EBUSY;
  // Written on success as well, as 0.
  if (err) *err = e;
  if (e != 0) {
    // No OutputFile owns the duplicate yet, so it is closed here.
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_unique<OutputFile>(fd, std::string(kStandardOutputName));
}

int WriteListing(StandardStreams& streams, const ProgramInfo& info, std::string_view text) {
  int err = 0;
  std::unique_ptr<OutputFile> out = streams.Output(nullptr, &err);
  if (out) {
    out->Write(text);
    // The result of Close decides whether the listing counts as written; nothing is checked after
    // Write.
    err = out->Close();
  }
  if (err == 0) return kExitNormal;
  streams.Error(FailureLine(info, kStandardOutputName, err));
  return kExitFailure;
}

std::string StandardStreams::Printable(std::string_view text) { return ControlsAsQuestionMarks(text); }

void ProcessStreams::WriteError(std::string_view line) {
  std::string text(line);
  // Joined on first, so that the line and its end go out in one call.
  text.push_back('\n');
  WriteAll(STDERR_FILENO, text);
}

}  // namespace kestryn
