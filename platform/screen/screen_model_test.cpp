/*
 * Checks the text screen through the video calls that change it and through the dumps and
 * blank-row queries that read it back. The video tests act through a VideoServices bound to a
 * ScreenModel and then inspect that model's cells. The others set cells directly.
 */
#include "platform/screen/screen_model.h"

#include <gtest/gtest.h>

#include <set>

namespace kestryn {
namespace {

TEST(VideoServices, ModeColumnsPage) {
  ScreenModel m;
  VideoServices v(m);
  EXPECT_EQ(v.VideoMode(), 3);
  EXPECT_EQ(v.Columns(), 80);
  EXPECT_EQ(v.ActivePage(), 0);
}

TEST(VideoServices, WriteCharAttrLeavesTheCursorAndRunsOn) {
  ScreenModel m;
  VideoServices v(m);
  v.SetCursor(2, 78);
  v.WriteCharAttr('x', 0x1E, 4);
  EXPECT_EQ(m.at(2, 78), (Cell{'x', 0x1E}));
  EXPECT_EQ(m.at(2, 79), (Cell{'x', 0x1E}));
  EXPECT_EQ(m.at(3, 0), (Cell{'x', 0x1E}));
  EXPECT_EQ(m.at(3, 1), (Cell{'x', 0x1E}));
  EXPECT_EQ(m.at(3, 2), Cell{});
  EXPECT_EQ(m.cursor_row(), 2);
  EXPECT_EQ(m.cursor_col(), 78);
  v.SetCursor(25, 0);  // parked: nothing is written anywhere
  const ScreenModel before = m;
  v.WriteCharAttr('y', 0x70, 1);
  EXPECT_TRUE(m.SameCells(before));
}

TEST(VideoServices, ScrollUpMovesOnlyTheRectangle) {
  ScreenModel m;
  VideoServices v(m);
  // Row r is filled with 'a' + r, so row 5 is all f and a moved letter shows its source row.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) m.at(r, c).ch = static_cast<std::uint8_t>('a' + r);
  v.ScrollUp(1, 0x1F, 5, 10, 7, 12);
  // Columns 9 to 13 include one column on either side of the rectangle, where the letters must
  // stay.
  EXPECT_EQ(m.Row(5).substr(9, 5), "fgggf");
  EXPECT_EQ(m.Row(6).substr(9, 5), "ghhhg");
  EXPECT_EQ(m.Row(7).substr(9, 5), "h   h");
  EXPECT_EQ(m.at(7, 10).attr, 0x1F);
  EXPECT_EQ(m.Row(8).substr(9, 5), "iiiii");
  v.ScrollUp(0, 0x07, 0, 0, 1, 79);  // 0 lines: the whole rectangle blank
  EXPECT_EQ(m.RowText(0), "");
  EXPECT_EQ(m.RowText(1), "");
  EXPECT_EQ(m.RowText(2), std::string(80, 'c'));
}

TEST(ScreenModel, DumpsShowTextAndAttributes) {
  ScreenModel m;
  m.at(0, 0) = Cell{201, 0x07};
  m.at(0, 1) = Cell{'A', 0x70};
  m.at(1, 3) = Cell{'b', 0x1F};
  // The frame glyph takes three bytes in UTF-8, so 11 bytes reach through the empty third row.
  EXPECT_EQ(m.TextDump().substr(0, 11), "\u2554A\n   b\n\n");
  EXPECT_EQ(m.AttrDump().substr(0, 4), ".#..");
  // Offset 81 is the start of row 1, after 80 columns and a line end.
  EXPECT_EQ(m.AttrDump().substr(81, 4), "...?");
}

// What counts as drawn: anything but a blank (space or NUL) in the normal
// attribute.
TEST(ScreenModel, TheLastDrawnRowIsTheLastThatShowsAnything) {
  const struct {
    const char* what;
    Cell cell;
    bool blank;
  } cases[] = {
      {"a space", Cell{' ', kNormalAttr}, true},     {"a NUL", Cell{0, kNormalAttr}, true},
      {"a letter", Cell{'a', kNormalAttr}, false},   {"a highlighted space", Cell{' ', kHighlightAttr}, false},
      {"a space in colour", Cell{' ', 0x1F}, false}, {"a frame line", Cell{205, kNormalAttr}, false},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    EXPECT_EQ(m.LastDrawnRow(), -1) << c.what;
    // Row 3 is the answer left over when the cell on row 17 counts as blank.
    m.at(3, 0) = Cell{'x', kNormalAttr};
    m.at(17, 79) = c.cell;
    EXPECT_EQ(m.RowBlank(17), c.blank) << c.what;
    EXPECT_EQ(m.LastDrawnRow(), c.blank ? 3 : 17) << c.what;
  }
}

}  // namespace
}  // namespace kestryn
