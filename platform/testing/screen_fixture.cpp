#include "platform/testing/screen_fixture.h"

#include "platform/console/console_main.h"
#include "platform/console/in_out.h"
#include "platform/posix/files.h"

namespace kestryn {

ScreenFixture::ScreenFixture(std::vector<std::string> key_chunks, const std::string& dir, bool terminal_mode)
    : source_(std::move(key_chunks)),
      keys_(source_, {.terminal = terminal_mode}),
      video_(model_),
      renderer_(sink_),
      teletype_(video_),
      files_(std::make_unique<FileSystem>(dir)),
      io_(std::make_unique<InOut>(keys_, teletype_, *files_)),
      screen_io_{*io_, keys_, model_, video_, handoff_} {
  keys_.SetBeforeWait([this] { renderer_.Render(model_); });
  io_->SetScreenCp437(true);
}

ScreenFixture::~ScreenFixture() = default;

int ScreenFixture::Run(const std::function<int(ScreenIo&)>& program) {
  const int code = CatchExit([&] { return program(screen_io_); });
  renderer_.Leave(model_);
  return code;
}

}  // namespace kestryn
