#pragma once

namespace kestryn {

// The console's character writer: what WriteChar and friends end up in.
// Line programs write to a byte stream; screen programs swap in writers that
// put characters into the screen model or into a text window.
class CharWriter {
 public:
  virtual ~CharWriter() = default;
  virtual void PutChar(unsigned char c) = 0;
  virtual void ClearScreen() = 0;
};

}  // namespace kestryn
