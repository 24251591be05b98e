#include "tools/screen_svg.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestryn {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
// Box characters span a font's whole line height: at this size they meet
// from one row to the next.
constexpr int kFontSize = 17;
// From the top of a cell to the text's baseline.
constexpr int kBaseline = 16;

// The colour adapter's sixteen colours.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string_view Foreground(std::uint8_t attr) { return kPalette[attr & 0x0F]; }
std::string_view Background(std::uint8_t attr) { return kPalette[(attr >> 4) & 0x07]; }

void AppendEscaped(std::uint8_t ch, std::string& out) {
  switch (ch) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: break;
  }
  // Code page 437 shows glyphs for the control codes too; XML forbids most
  // control characters, and Cp437ToUnicode maps them to printable ones.
  AppendCp437AsUtf8(ch, out);
}

// Cells that show nothing: blank, NUL and the no-break space.
bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

void AppendEscapedText(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::string ScreenToSvg(const ScreenModel& screen, const std::string& title) {
  const int width = ScreenModel::kCols * kCellWidth;
  const int height = ScreenModel::kRows * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"" + std::to_string(kFontSize) +
         "\">\n";
  out += "<title>";
  AppendEscapedText(title, out);
  out += "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + std::string(kPalette[0]) + "\"/>\n";

  for (int row = 0; row < ScreenModel::kRows; ++row) {
    const int y = row * kCellHeight;
    // Runs of one attribute along the row: a background where it is not
    // black, then the run's text (blanks at its end left out).
    int col = 0;
    while (col < ScreenModel::kCols) {
      const std::uint8_t attr = screen.at(row, col).attr;
      int end = col;
      while (end < ScreenModel::kCols && screen.at(row, end).attr == attr) ++end;
      if (Background(attr) != kPalette[0]) {
        out += "<rect x=\"" + std::to_string(col * kCellWidth) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string((end - col) * kCellWidth) + "\" height=\"" + std::to_string(kCellHeight) + "\" fill=\"" +
               std::string(Background(attr)) + "\"/>\n";
      }
      // Every character a text of its own at its cell: no renderer or font
      // can then push a row out of the grid (not every renderer honours
      // textLength or a list of x positions).
      std::string texts;
      for (int c = col; c < end; ++c) {
        const std::uint8_t ch = screen.at(row, c).ch;
        if (IsBlank(ch)) continue;
        texts += "<text x=\"" + std::to_string(c * kCellWidth) + "\" y=\"" + std::to_string(y + kBaseline) + "\">";
        AppendEscaped(ch, texts);
        texts += "</text>";
      }
      if (!texts.empty()) out += "<g fill=\"" + std::string(Foreground(attr)) + "\">" + texts + "</g>\n";
      col = end;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace kestryn
