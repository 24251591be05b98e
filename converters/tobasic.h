#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_sink.h"
#include "platform/files.h"
#include "platform/line_input.h"

namespace kestryn {

// The BASIC converter: a text file becomes a BASIC program of "CLS" and one
// PRINT line per line of text.

// The output name made from the input name: each dot overwrites what follows
// it with as much of "BAS" as fits (the name never grows); with no dot ".BAS"
// is appended. Empty when a dot stands last: BASIC error 5.
std::optional<std::string> BasicOutputName(std::string_view input_name);

// The answer to the name question taken as one item. Empty when something
// other than blanks follows the name: the question is put again.
std::optional<std::string> BasicAnswerItem(std::string_view answer);

// "PRINT", then the text in double quotes; a quote in the text becomes
// "CHR$(34)" between two quotes of its own.
std::string BasicPrintLine(std::string_view text);

// Lines of a text file by the DOS convention: a CR ends a line and an LF right
// after it belongs to it; an LF elsewhere stays in the text, as does a CR
// straight after such an LF; Ctrl-Z or the physical end ends the file.
class DosTextReader {
 public:
  explicit DosTextReader(InputFile& file) : file_(file) {}
  // Nothing more to read: the physical end or a Ctrl-Z comes next.
  bool AtEnd();
  // The next line, without its line end, of any length.
  void ReadLine(std::string& line);

 private:
  int Peek();
  int Take();

  static constexpr int kNone = -2;
  InputFile& file_;
  int ahead_ = kNone;
  bool ended_ = false;
};

// BASIC's error numbers as this program reports them.
namespace basic_error {
inline constexpr int kIllegalFunctionCall = 5;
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

// The whole program over standard input, the screen and a directory. Gives 0,
// or 1 after an error report.
int RunTobasic(LineInput& input, ByteSink& screen, const FileSystem& files);

}  // namespace kestryn
