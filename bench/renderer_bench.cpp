// The terminal renderer's work per update, as the screen programs meet it:
// after every key (nothing changed, a menu highlight moved), when teletype
// output scrolls the whole screen, and after a continue (every cell again).
// Each case also reports the bytes one update sends.
//
//   cmake --preset bench && cmake --build --preset bench
//   build/bench/bin/renderer_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen/screen_model.h"
#include "platform/screen/screen_renderer.h"
#include "platform/text/byte_streams.h"

namespace {

using kestryn::ScreenModel;
using kestryn::TerminalRenderer;

// The renderer's sink here: Update gives the bytes, and nothing need be
// kept.
class Nowhere final : public kestryn::ByteSink {
 public:
  void Write(std::string_view) override {}
};
using kestryn::VideoServices;

constexpr std::uint8_t kFrameAttr = 0x1F;  // bright white on blue

void Put(ScreenModel& s, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char ch : text) {
    if (!ScreenModel::OnScreen(row, col)) return;
    s.at(row, col++) = {static_cast<std::uint8_t>(ch), attr};
  }
}

// A busy screen: a title row, text on every row, and a framed menu of seven
// items.
ScreenModel BusyScreen() {
  ScreenModel s;
  s.Clear();
  for (int r = 0; r < ScreenModel::kRows; ++r)
    Put(s, r, 0, "the quick brown fox jumps over a lazy dog while seven bold wizards quietly hum",
        kestryn::kNormalAttr);
  for (int c = 0; c < ScreenModel::kCols; ++c) s.at(0, c) = {'*', kFrameAttr};
  for (int r = 11; r <= 19; ++r) {
    s.at(r, 26) = {0xBA, kFrameAttr};  // the frame's double verticals
    s.at(r, 44) = {0xBA, kFrameAttr};
  }
  for (int c = 26; c <= 44; ++c) {
    s.at(11, c) = {0xCD, kFrameAttr};
    s.at(19, c) = {0xCD, kFrameAttr};
  }
  for (int i = 0; i < 7; ++i) Put(s, 12 + i, 27, " menu item        ", kestryn::kNormalAttr);
  s.SetCursor(ScreenModel::kRows, 0);  // hidden in a menu
  return s;
}

void Highlight(ScreenModel& s, int item, std::uint8_t attr) {
  for (int c = 27; c < 44; ++c) s.at(12 + item, c).attr = attr;
}

// The renderer up to date with the model, so that the next update sends
// only what changes.
void Prime(TerminalRenderer& renderer, const ScreenModel& model) { benchmark::DoNotOptimize(renderer.Update(model)); }

void ReportBytes(benchmark::State& state, std::size_t bytes) {
  state.counters["bytes_per_update"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// The check made before every wait for a key when the key changed nothing.
void BM_NothingChanged(benchmark::State& state) {
  Nowhere sink;
  TerminalRenderer renderer(sink);
  const ScreenModel model = BusyScreen();
  Prime(renderer, model);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = renderer.Update(model);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_NothingChanged);

// Down and Up in a menu: the highlight goes from one item to the next and
// back, two rows of attributes each time.
void BM_MenuMove(benchmark::State& state) {
  Nowhere sink;
  TerminalRenderer renderer(sink);
  ScreenModel first = BusyScreen();
  Highlight(first, 0, kestryn::kHighlightAttr);
  ScreenModel second = first;
  Highlight(second, 0, kestryn::kNormalAttr);
  Highlight(second, 1, kestryn::kHighlightAttr);
  Prime(renderer, first);
  std::size_t bytes = 0;
  bool down = true;
  for (auto _ : state) {
    const std::string out = renderer.Update(down ? second : first);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
    down = !down;
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_MenuMove);

// A line of teletype output at the bottom row: the screen scrolls, every
// row changes. The teletype writes are timed with the update, as a program
// does both.
void BM_ScrollLine(benchmark::State& state) {
  Nowhere sink;
  TerminalRenderer renderer(sink);
  ScreenModel model = BusyScreen();
  VideoServices video(model);
  video.SetCursor(ScreenModel::kRows - 1, 0);
  Prime(renderer, model);
  constexpr std::string_view kLines[] = {"PRINT\"Hello, world\"", "10 REM a line of the listing",
                                         "the quick brown fox jumps over a lazy dog"};
  std::size_t bytes = 0;
  std::size_t line = 0;
  for (auto _ : state) {
    for (char ch : kLines[line++ % std::size(kLines)]) video.Teletype(static_cast<std::uint8_t>(ch));
    video.Teletype('\r');
    video.Teletype('\n');
    const std::string out = renderer.Update(model);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_ScrollLine);

// Every cell sent again, as after a continue or a resize back to 80x25;
// in UTF-8 glyphs (argument 1) and in ASCII (0).
void BM_FullRepaint(benchmark::State& state) {
  Nowhere sink;
  TerminalRenderer renderer(sink, state.range(0) != 0);
  ScreenModel model = BusyScreen();
  Highlight(model, 0, kestryn::kHighlightAttr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.Invalidate();
    const std::string out = renderer.Update(model);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  ReportBytes(state, bytes);
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(0);

}  // namespace
