#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/screen_console.h"
#include "platform/screen/screen_model.h"
#include "platform/screen/screen_renderer.h"
#include "platform/testing/frame_glyphs.h"
#include "platform/testing/posix_doubles.h"

namespace kestryn {

class FileSystem;
class InOut;
class ScriptedBytes;
class StringSink;

// A screen program in-process, for tests: keys from a script (chunk ends are
// pauses, so {"\x1b"} is a lone Esc), files relative to dir, and a model to
// inspect cell by cell. The renderer's bytes are kept too, in terminal().
class ScreenFixture {
 public:
  explicit ScreenFixture(std::vector<std::string> key_chunks, const std::string& dir = ".", bool terminal_mode = false);
  explicit ScreenFixture(std::string keys, const std::string& dir = ".", bool terminal_mode = false)
      : ScreenFixture(std::vector<std::string>{std::move(keys)}, dir, terminal_mode) {}
  ~ScreenFixture();

  // Runs the program, a ProgramExit turned into its code; renders at every
  // wait for a key and at the end, as RunOnScreen does.
  int Run(const std::function<int(ScreenIo&)>& program);

  ScreenIo& screen_io() { return screen_io_; }
  ScreenModel& model() { return model_; }
  VideoServices& video() { return video_; }
  InOut& io() { return *io_; }
  Keyboard& keys() { return keys_; }
  RecordingHandOff& handoff() { return handoff_; }
  TerminalRenderer& renderer() { return renderer_; }
  // The bytes sent to the terminal so far.
  const std::string& terminal() const;
  // Bytes of the key script taken so far.
  std::size_t keys_consumed() const;

 private:
  // The doubles behind pointers, so that a change to the byte streams
  // rebuilds only the tests that use them.
  std::unique_ptr<ScriptedBytes> source_;
  Keyboard keys_;
  ScreenModel model_;
  VideoServices video_;
  std::unique_ptr<StringSink> sink_;
  TerminalRenderer renderer_;
  ScreenTeletype teletype_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<InOut> io_;
  RecordingHandOff handoff_;
  ScreenIo screen_io_;
};

}  // namespace kestryn
