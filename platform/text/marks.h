#pragma once

#include <string_view>

namespace kestryn {

// The bytes the programs give a meaning of their own.

// The line-end mark: Enter as a key, and what WriteLn writes (CR LF once it
// reaches a terminal or a file).
inline constexpr unsigned char kLineEnd = 30;
// The end mark (Ctrl-Z): the key read past the end of input, and the end of
// a DOS text file.
inline constexpr unsigned char kEndMark = 26;
// Ctrl-C as a byte that came through a stream.
inline constexpr unsigned char kCtrlC = 3;
// Ctrl-D: at a terminal, where Ctrl-Z stops the program, the end of text
// typed in place of the end mark.
inline constexpr unsigned char kCtrlD = 4;

// A line end as written to a terminal or a file.
inline constexpr std::string_view kCrLf = "\r\n";

}  // namespace kestryn
