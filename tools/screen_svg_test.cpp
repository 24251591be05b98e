/*
 * Checks ScreenToSvg by searching its output for exact SVG fragments instead of comparing whole
 * pictures. Each entry of a table puts a few cells on a fresh screen model, draws it and looks for
 * strings that must or must not occur; a separate test covers a blank screen and the title. The
 * fragments match byte for byte, so a change of cell size, baseline, palette or attribute order in
 * the drawing code has to be carried into the table.
 */
#include "tools/screen_svg.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kestryn {
namespace {

struct Put {
  int row, col;
  std::uint8_t ch, attr;
};

struct SvgCase {
  const char* name;
  std::vector<Put> cells;
  std::vector<std::string> present;      // each must be in the picture
  std::vector<std::string> absent = {};  // none may be
};

// The case's name where CTest and GoogleTest show the parameter, not its bytes.
void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }

// Positions follow from the cell: x is column * 10, a rect's y is row * 20 and a text's y is 16
// more, so row 3, column 10 gives x 100, rect y 60 and text y 76. Attribute 0x9E has background 9
// & 7 = 1 (#0000aa) and foreground 14 (#ffff55).
const SvgCase kCases[] = {
    {"markup characters escaped",
     {{0, 0, '<', 0x07}, {0, 1, '&', 0x07}, {0, 2, '>', 0x07}},
     {"<g fill=\"#aaaaaa\"><text x=\"0\" y=\"16\">&lt;</text><text x=\"10\" y=\"16\">&amp;</text>"
      "<text x=\"20\" y=\"16\">&gt;</text></g>"},
     {"<&>"}},
    {"highlight: light grey behind black text, over the run's width",
     {{3, 10, 'O', 0x70}, {3, 11, 'K', 0x70}},
     {"<rect x=\"100\" y=\"60\" width=\"20\" height=\"20\" fill=\"#aaaaaa\"/>",
      "<g fill=\"#000000\"><text x=\"100\" y=\"76\">O</text><text x=\"110\" y=\"76\">K</text></g>"}},
    {"frame characters as their glyphs",
     {{24, 79, 201, 0x07}},
     {"<g fill=\"#aaaaaa\"><text x=\"790\" y=\"496\">\u2554</text></g>"}},
    {"each character at its own cell, blanks left out",
     {{5, 2, 'a', 0x07}, {5, 5, 'b', 0x07}},
     {"<g fill=\"#aaaaaa\"><text x=\"20\" y=\"116\">a</text><text x=\"50\" y=\"116\">b</text></g>"}},
    {"bright colours and the blink bit",
     {{1, 0, 'x', 0x9E}},
     {"fill=\"#0000aa\"/>", "<g fill=\"#ffff55\"><text x=\"0\" y=\"36\">x</text></g>"}},
    {"control codes as printable glyphs, NUL as a blank",
     {{2, 0, 1, 0x07}, {2, 1, 0, 0x07}, {2, 2, 'z', 0x07}},
     {"<g fill=\"#aaaaaa\"><text x=\"0\" y=\"56\">\u263A</text><text x=\"20\" y=\"56\">z</text></g>"},
     {std::string(1, '\x01'), std::string(1, '\0')}},
};

class ScreenToSvgCases : public ::testing::TestWithParam<SvgCase> {};

TEST_P(ScreenToSvgCases, Draws) {
  const SvgCase& c = GetParam();
  ScreenModel m;
  // Cells not put here keep the model's default; the case with a gap between 'a' and 'b' expects
  // one group, so it relies on that default having attribute 0x07.
  for (const Put& p : c.cells) m.at(p.row, p.col) = Cell{p.ch, p.attr};
  const std::string svg = ScreenToSvg(m, "t");
  for (const std::string& s : c.present) EXPECT_NE(svg.find(s), std::string::npos) << s << "\n" << svg;
  for (const std::string& s : c.absent) EXPECT_EQ(svg.find(s), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(Cells, ScreenToSvgCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SvgCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, so two case names must differ in more than
                           // punctuation.
                           std::string n;
                           for (const char* p = param.param.name; *p; ++p)
                             n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return n;
                         });

TEST(ScreenToSvg, BlankScreenHasNoTextAndATitleEscaped) {
  const std::string svg = ScreenToSvg(ScreenModel{}, "a <b> & \"c\"");
  EXPECT_EQ(svg.find("<text"), std::string::npos);
  EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos);
  // The closing tag with its newline is 7 bytes, so finding it at size - 7 means nothing follows
  // it.
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

}  // namespace
}  // namespace kestryn
