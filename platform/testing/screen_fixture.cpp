/*
 * Runs a screen program on scripted keys against a screen model in memory, while a renderer turns
 * that model into terminal bytes kept in a string. Line-style output reaches the same model
 * through the teletype.
 */
#include "platform/testing/screen_fixture.h"

#include "platform/console/console_main.h"
#include "platform/console/in_out.h"
#include "platform/posix/file_system.h"
#include "platform/testing/byte_doubles.h"

namespace kestryn {

ScreenFixture::ScreenFixture(std::vector<std::string> key_chunks, const std::string& dir, bool terminal_mode)
    : source_(std::make_unique<ScriptedBytes>(std::move(key_chunks))),
      keys_(*source_, {.terminal = terminal_mode}),
      video_(model_),
      sink_(std::make_unique<StringSink>()),
      renderer_(*sink_),
      teletype_(video_),
      files_(std::make_unique<FileSystem>(dir)),
      io_(std::make_unique<InOut>(keys_, teletype_, *files_)),
      screen_io_{*io_, keys_, model_, video_, handoff_} {
  // Rendering just before each wait puts on the terminal what a user would see when asked for a
  // key.
  keys_.SetBeforeWait([this] { renderer_.Render(model_); });
  io_->SetScreenCp437(true);
}

ScreenFixture::~ScreenFixture() = default;

const std::string& ScreenFixture::terminal() const { return sink_->text(); }
std::size_t ScreenFixture::keys_consumed() const { return source_->consumed(); }

int ScreenFixture::Run(const std::function<int(ScreenIo&)>& program) {
  const int code = CatchExit([&] { return program(screen_io_); });
  // Reached after a ProgramExit too, since CatchExit has already made it a code.
  renderer_.Leave(model_);
  return code;
}

}  // namespace kestryn
