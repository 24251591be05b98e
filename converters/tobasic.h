#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <span>

#include "converters/source_syntax.h"
#include "platform/console/command_line.h"
#include "platform/console/line_input.h"
#include "platform/posix/file_system.h"

namespace kestryn {

class ByteSink;
class InputFile;
class OutputFile;

// The BASIC converter: a text file becomes a BASIC program of "CLS" and one
// PRINT line per line of text.

// The output name made from the input name: each dot overwrites what follows
// it with as much of "BAS" as fits (the name never grows); with no dot ".BAS"
// is appended. Empty when a dot stands last: BASIC error 5.
std::optional<std::string> BasicOutputName(std::string_view input_name);

// The answer to the name question taken as one item. Empty when something
// other than blanks follows the name: the question is put again.
std::optional<std::string> BasicAnswerItem(std::string_view answer);

// The PRINT lines of one line of text, each with its CR LF: "PRINT", then
// the text in double quotes, a quote in the text, and a control character
// but a tab, as its "CHR$(N)" between two quotes of its own
// (AppendBasicText). A line longer than a BASIC line's 255 characters holds
// is printed by PRINT"..."; pieces that go on one printed line, as
// QuickBASIC's template has them (WritePiece).
std::string BasicPrintLines(std::string_view text);

// BASIC's error numbers as this program reports them.
namespace basic_error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
}  // namespace basic_error

// The BASIC error for a failed open, create, read or write (errno err).
// dir_missing: the directory part of the name does not exist.
int BasicErrorFor(int err, bool dir_missing);

// The report's first text: "Error 53 occurred", or "Unprintable error" for a
// number the report does not know.
std::string BasicErrorHeading(int error);

// BASIC's text for an error number ("File not found"), "Unprintable error"
// for one it does not know.
std::string_view BasicErrorText(int error);

// A conversion that stopped: the BASIC error and where it happened.
struct BasicFailure {
  int error;
  std::string_view where;  // "while reading the input file", ...
};

// "CLS" and a PRINT line for each line of in, into out, which is closed
// (and put in place: on a failure it is dropped, and a file of its name
// keeps what it held); each line is also shown on screen, unless that is
// null. The conversion stops at the first failed write. Gives the failure,
// if there was one.
std::optional<BasicFailure> ConvertToBasic(InputFile& in, OutputFile& out, ByteSink* screen);

// One file converted by name, as the dialogue does it after the question:
// the input opened (a file or a terminal; streams too when kinds says so),
// the output created under output_name (empty: the naming rule gave none,
// error 5), then ConvertToBasic.
std::optional<BasicFailure> ConvertBasicFile(const FileSystem& files, const std::string& name,
                                             const std::optional<std::string>& output_name, ByteSink* screen,
                                             InputKinds kinds = InputKinds::kFilesAndTerminals);

// The output name of FILE on the command line: the naming rule on the
// file's own name, beside it ("sub/f.txt" gives "sub/f.BAS").
std::optional<std::string> BasicOutputBeside(std::string_view file);

// The command line: each FILE converted to its BAS name beside it,
// silently; "-" converts standard input to standard output. Every FILE is
// tried; one whose output another FILE of the run has already named is
// refused (error 55). Each failure is one line "tobasic: FILE: error N:
// text" on standard error, and the status is 1 when any failed.
int RunTobasicCommand(std::span<const std::string> args, const ProgramInfo& info, const FileSystem& files,
                      StandardStreams& streams);

// The whole program over standard input, the screen and a directory. Gives 0,
// or 1 after an error report.
int RunTobasic(LineInput& input, ByteSink& screen, const FileSystem& files);

}  // namespace kestryn
