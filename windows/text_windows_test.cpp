#include "windows/text_windows.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/console/in_out.h"
#include "platform/console/screen_console.h"
#include "platform/testing/screen_fixture.h"
#include "platform/text/char_writer.h"
#include "platform/text/program_exit.h"

namespace kestryn {

namespace {

using namespace testing::frame;

// A layer over a fresh screen whose every cell shows where it is, in
// character and in a colour that is not the normal one, so a cell restored
// from the wrong place, or drawn without the current attribute, is seen.
struct Layer {
  Layer() : video(screen), windows(video, nullptr) {
    for (int r = 0; r < ScreenModel::kRows; ++r)
      for (int c = 0; c < ScreenModel::kCols; ++c)
        screen.at(r, c) = Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                               static_cast<std::uint8_t>(0x17 + (r + c) % 3 * 0x10)};
    screen.SetCursor(3, 4);
  }
  void Write(std::string_view s) {
    for (char c : s) windows.WriteChar(static_cast<std::uint8_t>(c));
  }
  std::string Text(int row, int from, int to) const { return screen.Row(row).substr(from, to - from + 1); }
  ScreenModel screen;
  VideoServices video;
  TextWindows windows;
};

std::string Repeat(std::uint8_t ch, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(ch)); }

TEST(TextWindows, FrameWithTheProgramTitleCentred) {
  Layer l;
  l.windows.OpenTextWindow(1, 13, 3, 63, true, "PROGRAM");
  const std::string top = std::string(1, char(kTL)) + Repeat(kH, 21) + "PROGRAM" + Repeat(kH, 21) + char(kTR);
  EXPECT_EQ(l.Text(1, 13, 63), top);
  EXPECT_EQ(l.Text(2, 13, 63), std::string(1, char(kV)) + std::string(49, ' ') + char(kV));
  EXPECT_EQ(l.Text(3, 13, 63), std::string(1, char(kBL)) + Repeat(kH, 49) + char(kBR));
  // Outside the rectangle nothing moved.
  EXPECT_EQ(l.screen.at(1, 12).ch, 'A' + (7 + 12) % 26);
  EXPECT_EQ(l.screen.at(1, 64).ch, 'A' + (7 + 64) % 26);
  // Frame and cleared inside in the current attribute, whatever was there.
  for (int r = 1; r <= 3; ++r)
    for (int c = 13; c <= 63; ++c) EXPECT_EQ(l.screen.at(r, c).attr, kNormalAttr) << r << "," << c;
  EXPECT_EQ(l.screen.at(2, 12).attr, 0x17 + (2 + 12) % 3 * 0x10);
  EXPECT_EQ(l.windows.output_area(), (Rect{2, 14, 2, 62}));
  EXPECT_EQ(l.screen.cursor_row(), 2);
  EXPECT_EQ(l.screen.cursor_col(), 14);
  EXPECT_EQ(l.windows.open_count(), 1);
}

TEST(TextWindows, TitlePlacement) {
  struct Case {
    int left, right;
    std::string_view title;
    std::string expected_top_inner;  // columns left + 1 .. right - 1
  };
  const std::string h = Repeat(kH, 1);
  const Case cases[] = {
      {26, 46, "File Manipulation", h + "File Manipulation" + h},   // w 19, L 17
      {3, 79, "Input", Repeat(kH, 35) + "Input" + Repeat(kH, 35)},  // w 75, L 5
      {40, 79, "Action", Repeat(kH, 16) + "Action" + Repeat(kH, 16)},
      {3, 35, "Filename", Repeat(kH, 11) + "Filename" + Repeat(kH, 12)},
      {10, 16, "ABCDE", Repeat(kH, 0) + "ABCDE"},                                     // L == w: from index 0
      {10, 14, "ABCDEFG", "ABC"},                                                     // longer: cut to w
      {10, 20, "", Repeat(kH, 9)},                                                    // empty: all frame line
      {10, 20, std::string_view("AB\0CD", 5), Repeat(kH, 3) + "AB" + Repeat(kH, 4)},  // ends at NUL
  };
  for (const Case& c : cases) {
    Layer l;
    l.windows.OpenTextWindow(5, c.left, 9, c.right, true, c.title);
    EXPECT_EQ(l.Text(5, c.left + 1, c.right - 1), c.expected_top_inner) << c.title;
  }
}

TEST(TextWindows, WindowWriterControlCharacters) {
  struct Case {
    std::string_view what;
    std::string input;
    int row, col;      // cursor after, in the area (framed 5..15 x 10..40: area 6..14 x 11..39)
    std::string row0;  // area row 0 after, first 12 cells
  };
  const Case cases[] = {
      {"plain", "abc", 0, 3, "abc         "},
      {"line end",
       "ab\x1e"
       "c",
       1, 1, "ab          "},
      {"CR", "abc\rX", 0, 1, "Xbc         "},
      {"LF keeps the column", "ab\nc", 1, 3, "ab          "},
      {"BS moves back, erases nothing", "abc\b\bX", 0, 2, "aXc         "},
      {"BS at the left edge", "\bX", 0, 1, "X           "},
      {"DEL rubs out", "abc\x7f", 0, 2, "ab          "},
      {"DEL at the left edge", "\x7fX", 0, 1, "X           "},
      {"tab", "ab\tX", 0, 9, "ab      X   "},
      {"tab from 8", "abcdefgh\tX", 0, 17, "abcdefgh    "},
      {"form feed clears",
       "abc\x1e"
       "def\x0cZ",
       0, 1, "Z           "},
      {"bell does nothing on screen",
       "a\x07"
       "b",
       0, 2, "ab          "},
  };
  for (const Case& c : cases) {
    Layer l;
    l.windows.OpenTextWindow(5, 10, 15, 40, true, "");
    l.Write(c.input);
    EXPECT_EQ(l.screen.cursor_row() - 6, c.row) << c.what;
    EXPECT_EQ(l.screen.cursor_col() - 11, c.col) << c.what;
    EXPECT_EQ(l.Text(6, 11, 22), c.row0) << c.what;
  }
  Layer l;
  l.windows.OpenTextWindow(5, 10, 15, 40, true, "");
  l.Write("\x07\x07");
  EXPECT_EQ(l.screen.bell_count(), 2u);
}

TEST(TextWindows, WrapsAtTheRightEdgeAndScrollsOnlyTheArea) {
  Layer l;
  l.windows.OpenTextWindow(5, 10, 9, 20, true, "");  // area rows 6..8, columns 11..19 (9 wide)
  const ScreenModel before = l.screen;
  l.Write("123456789AB");  // wraps after 9
  EXPECT_EQ(l.Text(6, 11, 19), "123456789");
  EXPECT_EQ(l.Text(7, 11, 19), "AB       ");
  l.Write("\x1eline3\x1eline4");  // one line too many: scrolls
  EXPECT_EQ(l.Text(6, 11, 19), "AB       ");
  EXPECT_EQ(l.Text(7, 11, 19), "line3    ");
  EXPECT_EQ(l.Text(8, 11, 19), "line4    ");
  EXPECT_EQ(l.screen.cursor_row(), 8);
  EXPECT_EQ(l.screen.cursor_col(), 16);
  // Frame and the rest of the screen stay still.
  for (int r = 0; r < ScreenModel::kRows; ++r)
    for (int c = 0; c < ScreenModel::kCols; ++c)
      if (r < 6 || r > 8 || c < 11 || c > 19) {
        EXPECT_EQ(l.screen.at(r, c), before.at(r, c)) << r << "," << c;
      }
}

TEST(TextWindows, ThreeRowWindowHasAOneRowAreaThatClearsOnEveryLineEnd) {
  Layer l;
  l.windows.OpenTextWindow(5, 3, 7, 20, true, "Input");  // area row 6, columns 4..19 (16 wide)
  l.Write("Enter name");
  EXPECT_EQ(l.Text(6, 4, 19), "Enter name      ");
  l.Write("\x1e");
  EXPECT_EQ(l.Text(6, 4, 19), std::string(16, ' '));
  EXPECT_EQ(l.screen.cursor_row(), 6);
  EXPECT_EQ(l.screen.cursor_col(), 4);
  l.Write("0123456789abcdefXY");  // 16 fit; the wrap clears and goes on at the left
  EXPECT_EQ(l.Text(6, 4, 19), "XY              ");
  EXPECT_EQ(l.screen.cursor_col(), 6);
  l.Write("\x0c");
  EXPECT_EQ(l.Text(6, 4, 19), std::string(16, ' '));
  EXPECT_EQ(l.screen.cursor_col(), 4);
  EXPECT_EQ(l.screen.at(5, 3).ch, kTL);
  EXPECT_EQ(l.screen.at(7, 20).ch, kBR);
}

TEST(TextWindows, SetWindowCursorClampsAndPutCellStays) {
  Layer l;
  l.windows.OpenTextWindow(8, 26, 17, 46, true, "");
  l.windows.SetWindowCursor(2, 3);
  EXPECT_EQ(l.screen.cursor_row(), 11);
  EXPECT_EQ(l.screen.cursor_col(), 30);
  l.windows.PutCell('Q', kHighlightAttr);
  EXPECT_EQ(l.screen.at(11, 30), (Cell{'Q', kHighlightAttr}));
  EXPECT_EQ(l.screen.cursor_col(), 30);
  l.windows.SetWindowCursor(99, 99);
  EXPECT_EQ(l.screen.cursor_row(), 16);
  EXPECT_EQ(l.screen.cursor_col(), 45);
  l.windows.ParkCursor();
  EXPECT_EQ(l.screen.cursor_row(), 25);
  EXPECT_FALSE(l.screen.cursor_visible());
  EXPECT_EQ(l.windows.Columns(), 80);
}

TEST(TextWindows, ClosingRestoresFromTheWindowTwoLevelsDown) {
  Layer l;
  const ScreenModel original = l.screen;
  l.windows.OpenTextWindow(2, 2, 10, 30, true, "Low");
  l.Write("low text");
  const ScreenModel with_low = l.screen;
  l.windows.OpenTextWindow(14, 50, 20, 70, true, "Mid");  // apart from Low; saves Low
  l.Write("mid");
  const ScreenModel with_mid = l.screen;
  l.windows.OpenTextWindow(5, 20, 16, 60, true, "Top");  // over parts of Low and Mid
  l.Write("top");
  l.windows.CloseTextWindow();
  // Under Top: Low's part from Low's saved contents, Mid's from Mid's.
  EXPECT_TRUE(l.screen.SameCells(with_mid));
  EXPECT_EQ(l.Text(3, 3, 10), "low text");
  EXPECT_EQ(l.windows.output_area(), (Rect{15, 51, 19, 69}));
  EXPECT_EQ(l.screen.cursor_row(), 15);
  EXPECT_EQ(l.screen.cursor_col(), 54);
  l.windows.CloseTextWindow();
  EXPECT_TRUE(l.screen.SameCells(with_low));
  l.windows.CloseTextWindow();
  EXPECT_TRUE(l.screen.SameCells(original));
  EXPECT_EQ(l.screen.cursor_row(), 3);
  EXPECT_EQ(l.screen.cursor_col(), 4);
  EXPECT_EQ(l.windows.output_area(), Rect{});
  l.windows.CloseTextWindow();  // none open: nothing
  EXPECT_TRUE(l.screen.SameCells(original));
  EXPECT_EQ(l.windows.open_count(), 0);
}

TEST(TextWindows, RaisingTheCurrentWindowChangesNothing) {
  for (bool redraw : {false, true}) {
    Layer l;
    l.windows.OpenTextWindow(2, 2, 10, 30, true, "A");
    WindowHandle b = l.windows.OpenTextWindow(4, 10, 12, 40, true, "B");
    l.Write("text in b");
    const ScreenModel before = l.screen;
    const Rect area = l.windows.output_area();
    l.windows.RaiseTextWindow(b, redraw);
    EXPECT_TRUE(l.screen.SameCells(before));
    EXPECT_EQ(l.screen.cursor_row(), before.cursor_row());
    EXPECT_EQ(l.screen.cursor_col(), before.cursor_col());
    EXPECT_EQ(l.windows.output_area(), area);
    l.windows.RaiseTextWindow(WindowHandle{999}, redraw);  // not open
    EXPECT_TRUE(l.screen.SameCells(before));
  }
}

TEST(TextWindows, RaiseWithAndWithoutRedraw) {
  Layer l;
  const ScreenModel original = l.screen;
  WindowHandle input = l.windows.OpenTextWindow(5, 3, 7, 79, true, "Input");
  l.Write("typed");
  l.windows.OpenTextWindow(6, 10, 9, 30, true, "Name");  // covers part of Input
  l.Write("x");
  const ScreenModel covered = l.screen;

  // Without redraw: the output area moves, the screen stays.
  Layer m;
  WindowHandle m_input = m.windows.OpenTextWindow(5, 3, 7, 79, true, "Input");
  m.Write("typed");
  m.windows.OpenTextWindow(6, 10, 9, 30, true, "Name");
  const ScreenModel m_before = m.screen;
  m.windows.RaiseTextWindow(m_input, false);
  EXPECT_TRUE(m.screen.SameCells(m_before));
  EXPECT_EQ(m.windows.output_area(), (Rect{6, 4, 6, 78}));

  // With redraw: Input as it was saved, cursor behind the typed text.
  l.windows.RaiseTextWindow(input, true);
  EXPECT_EQ(l.Text(6, 4, 8), "typed");
  EXPECT_EQ(l.screen.at(6, 10).ch, ' ');  // Name's frame gone from Input's row
  EXPECT_EQ(l.screen.at(8, 10).ch, kV);   // but still below it
  EXPECT_EQ(l.screen.cursor_row(), 6);
  EXPECT_EQ(l.screen.cursor_col(), 9);
  EXPECT_EQ(l.windows.output_area(), (Rect{6, 4, 6, 78}));
  EXPECT_EQ(l.windows.open_count(), 2);
  // Closing Input now brings back Name as the raise saved it, and the
  // screen before Input elsewhere in Input's rectangle.
  l.windows.CloseTextWindow();
  for (int r = 5; r <= 7; ++r)
    for (int c = 3; c <= 79; ++c) {
      const bool in_name = r >= 6 && r <= 9 && c >= 10 && c <= 30;
      EXPECT_EQ(l.screen.at(r, c), in_name ? covered.at(r, c) : original.at(r, c)) << r << "," << c;
    }
  EXPECT_EQ(l.screen.at(7, 11).ch, 'x');
}

TEST(TextWindows, ConsoleWriterIsSwappedWhileAWindowIsOpen) {
  ScreenFixture f("");
  CharWriter* teletype = &f.io().screen_writer();
  {
    TextWindows windows(f.video(), &f.io());
    f.io().WriteString("ab");
    windows.OpenTextWindow(4, 10, 8, 30, true, "W");
    EXPECT_EQ(&f.io().screen_writer(), &windows.writer());
    f.io().WriteString("in");
    f.io().WriteLn();
    f.io().WriteString("side");
    EXPECT_EQ(f.model().Row(5).substr(11, 2), "in");
    EXPECT_EQ(f.model().Row(6).substr(11, 4), "side");
    windows.OpenTextWindow(10, 10, 12, 30, false, "");
    windows.CloseTextWindow();
    EXPECT_EQ(&f.io().screen_writer(), &windows.writer());
    windows.CloseTextWindow();
    EXPECT_EQ(&f.io().screen_writer(), teletype);
    EXPECT_EQ(f.model().cursor_row(), 0);
    EXPECT_EQ(f.model().cursor_col(), 2);
    f.io().WriteString("cd");
    EXPECT_EQ(f.model().RowText(0), "abcd");
    windows.OpenTextWindow(4, 10, 8, 30, true, "W");
  }
  // A layer that goes away with a window open gives the writer back.
  EXPECT_EQ(&f.io().screen_writer(), teletype);
}

TEST(TextWindows, RectangleOffTheScreenIsARangeErrorWhenRestored) {
  ScreenFixture f("");
  int code = f.Run([](ScreenIo& s) {
    TextWindows windows(s.video, &s.io);
    windows.OpenTextWindow(20, 10, 26, 30, true, "Low");  // drawn, clipped
    windows.CloseTextWindow();
    return 0;
  });
  EXPECT_EQ(code, 1);  // the range error
  EXPECT_NE(f.model().TextDump().find("--- value out of range"), std::string::npos);
}

TEST(TextWindows, RectangleOffTheScreenIsARangeErrorWhenSaved) {
  ScreenFixture f("");
  bool opened_second = false;
  int code = f.Run([&](ScreenIo& s) {
    TextWindows windows(s.video, &s.io);
    windows.OpenTextWindow(2, 70, 5, 80, true, "");
    windows.OpenTextWindow(10, 10, 12, 12, true, "");
    opened_second = true;
    return 0;
  });
  EXPECT_EQ(code, 1);  // the range error
  EXPECT_FALSE(opened_second);
  EXPECT_NE(f.model().TextDump().find("--- value out of range"), std::string::npos);
}

// Random opens, writes, raises and closes against a reference of the stack;
// closing every window must bring back the screen as it was before the first
// open, cell for cell, and the cursor with it.
TEST(TextWindows, PropertyClosingEverythingRestoresTheScreen) {
  std::mt19937 rng(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    Layer l;
    const ScreenModel original = l.screen;
    struct Ref {
      WindowHandle handle;
      Rect inside;
    };
    std::vector<Ref> stack;
    const int steps = pick(1, 30);
    for (int s = 0; s < steps; ++s) {
      const int op = pick(0, 9);
      if (op <= 3 || stack.empty()) {
        const int top = pick(0, 22), left = pick(0, 77);
        const int bottom = pick(top + 2, 24), right = pick(left + 2, 79);
        const bool framed = pick(0, 3) != 0;
        WindowHandle h = l.windows.OpenTextWindow(top, left, bottom, right, framed, pick(0, 1) ? "Title" : "");
        stack.push_back({h, framed ? Rect{top + 1, left + 1, bottom - 1, right - 1} : Rect{top, left, bottom, right}});
      } else if (op <= 6) {
        std::string text;
        for (int i = pick(0, 40); i > 0; --i) {
          static constexpr char kChars[] = "abc XYZ\x1e\r\n\b\t\x7f\x0c";
          text.push_back(kChars[pick(0, sizeof kChars - 2)]);
        }
        l.Write(text);
      } else if (op == 7) {
        const std::size_t i = static_cast<std::size_t>(pick(0, static_cast<int>(stack.size()) - 1));
        l.windows.RaiseTextWindow(stack[i].handle, pick(0, 1) == 1);
        // A raise leaves the cursor where it was, maybe outside the new
        // area; callers put it into the area before writing.
        l.windows.SetWindowCursor(pick(0, 30), pick(0, 90));
        Ref r = stack[i];
        stack.erase(stack.begin() + static_cast<long>(i));
        stack.push_back(r);
      } else {
        l.windows.CloseTextWindow();
        stack.pop_back();
      }
      ASSERT_EQ(l.windows.open_count(), static_cast<int>(stack.size()));
      ASSERT_EQ(l.windows.output_area(), stack.empty() ? Rect{} : stack.back().inside);
    }
    while (!stack.empty()) {
      l.windows.CloseTextWindow();
      stack.pop_back();
    }
    ASSERT_TRUE(l.screen.SameCells(original)) << "round " << round << "\n" << l.screen.TextDump();
    ASSERT_EQ(l.screen.cursor_row(), 3);
    ASSERT_EQ(l.screen.cursor_col(), 4);
  }
}

}  // namespace
}  // namespace kestryn
