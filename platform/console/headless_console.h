#pragma once

#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/text/byte_streams.h"

namespace kestryn {

class FileSystem;

// The console of a command-line form, which reads no key and draws no
// screen: its input has ended before it begins (a read of a key ends the
// program as the end of input does), and what is written to the screen goes
// to writer, or nowhere. Its files are the command line's.
class HeadlessConsole {
 public:
  explicit HeadlessConsole(const FileSystem& files, CharWriter* writer = nullptr);
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  InOut& io() { return io_; }

 private:
  class NoKeys final : public ByteSource {
   public:
    int Read(int) override { return kEnd; }
  };
  class Nowhere final : public CharWriter {
   public:
    void PutChar(unsigned char) override {}
    void ClearScreen() override {}
  };
  NoKeys no_keys_;
  Keyboard keyboard_;
  Nowhere nowhere_;
  InOut io_;
};

}  // namespace kestryn
