#pragma once

#include <cstdint>

namespace kestryn {

// One key as the DOS console delivers it to a program.
struct ConsoleKey {
  int code = 0;           // the character; 30 for Enter, 26 at the end of input
  bool extended = false;  // a key with no character: code is 0, see scan
  std::uint8_t scan = 0;
  bool end_of_input = false;  // the 26 stands for input that has ended
  char32_t text = 0;          // a character beyond ASCII typed at a UTF-8 terminal (see KeyEvent)
};

// What a read that finds the input ended does: an answer that never came
// ends the program (exit code 6); typed text ends with the end mark 26
// once, as Ctrl-Z ends it, and a read after that ends the program.
enum class AtInputEnd { kEndsProgram, kGivesEndMark };

}  // namespace kestryn
