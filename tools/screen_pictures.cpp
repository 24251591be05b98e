// Draws the README's pictures of the screen programs: each scene runs a
// program in-process over scripted keys and writes its screen model as SVG.
//
//   kestryn_screen_pictures write DIR   writes the pictures into DIR
//   kestryn_screen_pictures check DIR   fails when a picture in DIR is not
//                                       what the programs draw now
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "converters/scrivo3.h"
#include "filetools/filewright.h"
#include "platform/console/screen_console.h"
#include "platform/posix/process_runner.h"
#include "platform/testing/posix_doubles.h"
#include "platform/testing/screen_fixture.h"
#include "tools/screen_svg.h"

namespace fs = std::filesystem;

namespace kestryn {
namespace {

// A scratch directory for a scene's files, removed afterwards.
class SceneDir {
 public:
  SceneDir() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() / ("kestryn-pictures-" + std::to_string(stamp));
    fs::create_directories(path_);
  }
  ~SceneDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  SceneDir(const SceneDir&) = delete;
  SceneDir& operator=(const SceneDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// scrivo3's language menu, the highlight moved down to Lisp; the keys then
// run out with the menu still waiting.
std::string Scrivo3Menu() {
  SceneDir dir;
  ScreenFixture f(std::vector<std::string>{"\x1b[B", "\x1b[B", ""}, dir.path().string());
  f.Run(RunScrivo3);
  return ScreenToSvg(f.model(), "scrivo3: the language menu");
}

// filewright after Info on a file of known size and date. The keys run out
// at the question whether there is another file, which reads as an answer
// other than 'n': the picture shows the prompt for the next name.
std::string FilewrightInfo() {
  SceneDir dir;
  const fs::path memo = dir.path() / "memo.txt";
  std::ofstream(memo, std::ios::binary) << "A short memo.\r\n";
  // Midsummer noon, so the year is the same in every time zone.
  using namespace std::chrono;
  const sys_seconds when = sys_days{year{1994} / June / 15} + hours{12};
  fs::last_write_time(memo, fs::file_time_type::clock::from_sys(when));

  ScreenFixture f(std::vector<std::string>{"memo.txt\r", "i", ""}, dir.path().string());
  RecordingRunner runner;
  f.Run([&](ScreenIo& s) { return RunFilewright(s, runner); });
  return ScreenToSvg(f.model(), "filewright: Info on a file");
}

struct Scene {
  std::string_view file;
  std::function<std::string()> draw;
};

const Scene kScenes[] = {
    {"scrivo3-menu.svg", Scrivo3Menu},
    {"filewright-info.svg", FilewrightInfo},
};

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts differ, counted from 1.
int FirstDifferentLine(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string lx, ly;
  for (int n = 1;; ++n) {
    const bool gx = static_cast<bool>(std::getline(x, lx));
    const bool gy = static_cast<bool>(std::getline(y, ly));
    if (!gx && !gy) return 0;
    if (gx != gy || lx != ly) return n;
  }
}

int Main(int argc, char** argv) {
  const std::string_view mode = argc == 3 ? argv[1] : "";
  if (mode != "write" && mode != "check") {
    std::cerr << "usage: kestryn_screen_pictures write|check DIR\n";
    return 2;
  }
  const fs::path dir = argv[2];
  int failures = 0;
  for (const Scene& scene : kScenes) {
    const fs::path path = dir / scene.file;
    const std::string svg = scene.draw();
    if (mode == "write") {
      fs::create_directories(dir);
      std::ofstream(path, std::ios::binary) << svg;
      std::cout << "wrote " << path.string() << "\n";
      continue;
    }
    const std::string committed = ReadWhole(path);
    if (committed != svg) {
      ++failures;
      std::cout << path.string() << " is not what the program draws now (first difference in line "
                << FirstDifferentLine(committed, svg) << ")\n";
    }
  }
  if (failures) {
    std::cout << "If the change on the screen is meant, draw the pictures again:\n"
                 "  kestryn_screen_pictures write "
              << dir.string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kestryn

int main(int argc, char** argv) { return kestryn::Main(argc, argv); }
