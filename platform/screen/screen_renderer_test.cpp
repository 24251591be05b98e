#include "platform/screen/screen_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/testing/byte_doubles.h"
#include "platform/testing/frame_glyphs.h"
#include "platform/testing/terminal_emulator.h"
#include "platform/text/byte_streams.h"

namespace kestryn {
namespace {

using testing::TerminalEmulator;
using namespace testing::frame;

// Keeps every byte and counts the writes that brought them.
struct CountingSink : ByteSink {
  void Write(std::string_view b) override {
    ++writes;
    bytes += b;
  }
  int writes = 0;
  std::string bytes;
};

TEST(AttrSgr, Attributes) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[m"},        {0x70, "\x1b[0;7m"},       {0x1F, "\x1b[0;97;44m"},
      {0x4E, "\x1b[0;93;41m"}, {0x87, "\x1b[0;37;40;5m"}, {0x00, "\x1b[0;30;40m"},
      {0x0F, "\x1b[0;97;40m"}, {0x71, "\x1b[0;34;47m"},   {0x32, "\x1b[0;32;46m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttrSgr(c.attr), c.sgr) << int(c.attr);
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  StringSink sink;
  TerminalRenderer r(sink);
  ScreenModel m;
  m.Clear();
  m.SetCursor(0, 0);
  EXPECT_EQ(r.Update(m), "\x1b[m\x1b[2J\x1b[H\x1b[?25h");
  EXPECT_EQ(r.Update(m), "");
  struct Step {
    const char* what;
    void (*change)(ScreenModel&);
    std::string bytes;
  };
  const Step steps[] = {
      {"one cell", [](ScreenModel& s) { s.at(4, 9).ch = 'X'; }, "\x1b[5;10HX\x1b[H"},
      {"a box corner and its neighbour",
       [](ScreenModel& s) {
         s.at(4, 9).ch = kTL;
         s.at(4, 10).ch = kH;
       },
       "\x1b[5;10H\u2554\u2550\x1b[H"},
      {"attribute only", [](ScreenModel& s) { s.at(0, 2).attr = 0x70; }, "  \x1b[7m \x1b[H"},
      {"back to normal", [](ScreenModel& s) { s.at(0, 2).attr = 0x07; }, "\x1b[3G\x1b[m \x1b[H"},
      {"a short gap is sent again",
       [](ScreenModel& s) {
         s.at(2, 0).ch = 'a';
         s.at(2, 2).ch = 'b';
       },
       "\x1b[2Ba b\x1b[H"},
      {"a long gap is skipped", [](ScreenModel& s) { s.at(2, 10).ch = 'c'; }, "\x1b[3;11Hc\x1b[H"},
      {"cursor only", [](ScreenModel& s) { s.SetCursor(12, 40); }, "\x1b[13;41H"},
      {"parked cursor hides it", [](ScreenModel& s) { s.SetCursor(25, 0); }, "\x1b[?25l"},
      {"bell", [](ScreenModel& s) { s.Bell(); }, "\a"},
      {"shown again", [](ScreenModel& s) { s.SetCursor(1, 1); }, "\x1b[2;2H\x1b[?25h"},
  };
  for (const Step& s : steps) {
    s.change(m);
    EXPECT_EQ(r.Update(m), s.bytes) << s.what;
  }
}

TEST(TerminalRenderer, OneWritePerUpdate) {
  CountingSink sink;
  TerminalRenderer r(sink);
  ScreenModel m;
  for (int c = 0; c < 80; ++c) m.at(10, c) = Cell{static_cast<std::uint8_t>(c + 100), 0x1E};
  r.Render(m);
  EXPECT_EQ(sink.writes, 1);
  r.Render(m);
  EXPECT_EQ(sink.writes, 1);  // nothing changed: nothing sent
}

// Random changes to the model, the terminal checked after each update.
void FollowRandomChanges(int rows) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  StringSink sink;
  TerminalRenderer r(sink);
  r.SetTerminalSize(rows, 80);
  TerminalEmulator t(rows);
  ScreenModel m;
  const std::uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x4E, 0x87, 0x00};
  for (int round = 0; round < 300; ++round) {
    const int op = pick(0, 9);
    if (op == 0) {
      m.Clear();
    } else if (op == 1) {
      r.Invalidate();
    } else if (op == 2) {
      // A run of blanks, as a closed window or an item drawn plain leaves.
      const int row = pick(0, 24), col = pick(0, 79);
      for (int c = col, end = std::min(80, col + pick(1, 30)); c < end; ++c) m.at(row, c) = Cell{};
    } else if (op == 3) {
      // The last row blank again, so that it goes out of view on 24 rows.
      for (int c = 0; c < 80; ++c) m.at(24, c) = Cell{};
    } else {
      for (int n = pick(1, 60); n > 0; --n)
        m.at(pick(0, 24), pick(0, 79)) = Cell{static_cast<std::uint8_t>(pick(0, 255)), attrs[pick(0, 5)]};
    }
    m.SetCursor(pick(0, 25), pick(0, 79));
    ASSERT_EQ(t.Feed(r.Update(m)), "");
    const bool last_row_used = !m.RowBlank(24) || (m.cursor_visible() && m.cursor_row() == 24);
    ASSERT_EQ(r.offset(), rows == 24 && last_row_used ? 1 : 0) << "round " << round;
    ASSERT_EQ(t.Differences(m, r.offset()), "") << "round " << round;
  }
}

// On 25 rows and on 24, where the model's last row comes into view (and the
// first goes) while the last row is in use.
TEST(TerminalRenderer, TerminalFollowsRandomChanges) {
  for (const int rows : {25, 24}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    FollowRandomChanges(rows);
  }
}

// After a child program the screen keeps what the child wrote, except the
// cells the program writes again, even with the values they had before.
TEST(TerminalRenderer, AChildsOutputStaysUntilTheProgramWritesOverIt) {
  StringSink sink;
  TerminalRenderer r(sink);
  TerminalEmulator t;
  ScreenModel m;
  for (int c = 0; c < 10; ++c) m.at(5, c) = Cell{'=', 0x07};
  m.at(6, 0) = Cell{'x', 0x70};
  ASSERT_EQ(t.Feed(r.Update(m)), "");

  // The child writes "CHILD" over row 5 and row 6 of the terminal.
  ASSERT_EQ(t.Feed("\x1b[6;1HCHILD\x1b[7;1Hshell"), "");
  r.ForgetShown(m);

  // The program redraws row 5 with the same cells and changes nothing else.
  for (int c = 0; c < 10; ++c) m.at(5, c) = Cell{'=', 0x07};
  ASSERT_EQ(t.Feed(r.Update(m)), "");
  for (int c = 0; c < 10; ++c) EXPECT_EQ(t.glyph(5, c).u, U'=') << c;
  EXPECT_EQ(t.glyph(6, 0).u, U's');  // still the child's
  EXPECT_EQ(t.glyph(6, 4).u, U'l');

  // A later write there is sent, whatever the renderer last sent there.
  m.at(6, 0) = Cell{'x', 0x70};
  ASSERT_EQ(t.Feed(r.Update(m)), "");
  EXPECT_EQ(t.glyph(6, 0), (TerminalEmulator::Glyph{U'x', "7"}));
  EXPECT_EQ(t.glyph(6, 1).u, U'h');

  // A cleared model covers the rest.
  m.Clear();
  ASSERT_EQ(t.Feed(r.Update(m)), "");
  ASSERT_EQ(t.Differences(m), "");
}

TEST(TerminalRenderer, LeavePutsAParkedCursorOnTheLastRow) {
  StringSink sink;
  TerminalRenderer r(sink);
  ScreenModel m;
  m.at(0, 0) = Cell{'x', 0x70};
  m.SetCursor(25, 0);
  r.Leave(m);
  TerminalEmulator t;
  ASSERT_EQ(t.Feed(sink.text()), "");
  EXPECT_EQ(t.row(), 24);
  EXPECT_EQ(t.col(), 0);
  EXPECT_EQ(t.sgr(), "");
}

TEST(TerminalRenderer, LeavePutsAParkedCursorOnTheLastRowShown) {
  StringSink sink;
  TerminalRenderer r(sink);
  r.SetTerminalSize(24, 80);
  ScreenModel m;
  m.at(0, 0) = Cell{'x', 0x70};
  m.SetCursor(25, 0);
  r.Leave(m);
  TerminalEmulator t(24);
  ASSERT_EQ(t.Feed(sink.text()), "");
  EXPECT_EQ(t.row(), 23);
  EXPECT_EQ(t.col(), 0);
}

// A model with text on the given rows, each "row N" in the normal attribute.
ScreenModel TextOnRows(std::initializer_list<int> rows) {
  ScreenModel m;
  for (int row : rows) {
    const std::string text = "row " + std::to_string(row);
    for (std::size_t i = 0; i < text.size(); ++i)
      m.at(row, static_cast<int>(i)).ch = static_cast<std::uint8_t>(text[i]);
  }
  m.SetCursor(25, 0);
  return m;
}

// 80x24: the model's rows 0-23 while row 24 is blank, rows 1-24 once it
// holds something or has the cursor, back to 0-23 when it is blank again.
// Each change of the offset repaints the whole screen in one write.
TEST(TerminalRenderer, On24RowsTheLastRowComesIntoViewWhenItIsUsed) {
  const struct {
    const char* what;
    void (*change)(ScreenModel&);
    int offset;
  } steps[] = {
      {"rows 0 to 23 in use", [](ScreenModel&) {}, 0},
      {"a character on row 24", [](ScreenModel& m) { m.at(24, 5).ch = 'z'; }, 1},
      {"row 24 blank again", [](ScreenModel& m) { m.at(24, 5).ch = ' '; }, 0},
      {"a highlighted blank on row 24", [](ScreenModel& m) { m.at(24, 0).attr = kHighlightAttr; }, 1},
      {"plain again", [](ScreenModel& m) { m.at(24, 0).attr = kNormalAttr; }, 0},
      {"the cursor on row 24", [](ScreenModel& m) { m.SetCursor(24, 3); }, 1},
      {"the cursor parked", [](ScreenModel& m) { m.SetCursor(25, 0); }, 0},
      {"a NUL on row 24 shows nothing", [](ScreenModel& m) { m.at(24, 9).ch = 0; }, 0},
  };
  CountingSink sink;
  TerminalRenderer r(sink);
  r.SetTerminalSize(24, 80);
  TerminalEmulator t(24);
  ScreenModel m = TextOnRows({0, 5, 23});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int offset_before = r.offset();
    step.change(m);
    sink.bytes.clear();
    const int writes = sink.writes;
    r.Render(m);
    EXPECT_EQ(r.offset(), step.offset);
    ASSERT_EQ(t.Feed(sink.bytes), "");
    EXPECT_EQ(t.Differences(m, step.offset), "");
    if (step.offset != offset_before) {
      EXPECT_EQ(sink.writes, writes + 1);
      EXPECT_NE(sink.bytes.find("\x1b[2J"), std::string::npos) << "repainted";
    }
  }
}

// A resize between 24 and 25 rows and back: the terminal's content after a
// resize is not known (a terminal drops a row at the top or the bottom), so
// every cell comes again, at the offset the new size wants.
TEST(TerminalRenderer, AResizeBetween24And25RowsAndBackShowsTheModelEachTime) {
  for (const bool last_row_used : {false, true}) {
    SCOPED_TRACE(last_row_used ? "row 24 in use" : "row 24 blank");
    StringSink sink;
    TerminalRenderer r(sink);
    ScreenModel m = last_row_used ? TextOnRows({0, 12, 23, 24}) : TextOnRows({0, 12, 23});
    for (const int rows : {25, 24, 25, 24}) {
      r.SetTerminalSize(rows, 80);
      TerminalEmulator t(rows);
      ASSERT_EQ(t.Feed("\x1b[H\x1b[2Jleft from before the resize"), "");
      ASSERT_EQ(t.Feed(r.Update(m)), "");
      EXPECT_EQ(r.offset(), rows == 24 && last_row_used ? 1 : 0) << rows;
      EXPECT_EQ(t.Differences(m, r.offset()), "") << rows;
    }
  }
}

// At the end the cursor stands, shown and in the terminal's own colours, at
// the start of a line below everything drawn; when the drawing reaches the
// terminal's last row a new line scrolls in for it. Nothing the program
// drew is on the cursor's row or under it, so the shell's prompt lands
// clear of every frame.
TEST(TerminalRenderer, FinishPutsTheCursorBelowEverythingDrawn) {
  const struct {
    const char* what;
    int rows;
    ScreenModel model;
    int cursor_row;           // on the terminal, after Finish
    int last_drawn_shown_on;  // the terminal row that shows the model's last drawn row, -1 for none
  } cases[] = {
      {"Invalid choice under the title box", 25, TextOnRows({0, 5, 7}), 8, 7},
      {"windows down to row 23, 25 rows", 25, TextOnRows({1, 23}), 24, 23},
      {"windows down to row 23, 24 rows: a new line scrolls in", 24, TextOnRows({1, 23}), 23, 22},
      {"row 24 drawn, 25 rows: a new line scrolls in", 25, TextOnRows({0, 24}), 24, 23},
      {"row 24 drawn, 24 rows: shown from row 1, a new line scrolls in", 24, TextOnRows({0, 24}), 23, 22},
      {"row 24 drawn, 40 rows: the line below is free", 40, TextOnRows({0, 24}), 25, 24},
      {"nothing drawn", 25, TextOnRows({}), 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StringSink sink;
    TerminalRenderer r(sink);
    r.SetTerminalSize(c.rows, 80);
    TerminalEmulator t(std::min(c.rows, 25));
    r.Render(c.model);
    ASSERT_EQ(t.Feed(sink.text()), "");
    r.Finish(c.model);
    ASSERT_EQ(t.Feed(sink.text()), "");
    if (c.rows > 25) {
      // The emulator has 25 rows: past them, only the cursor's place counts.
      EXPECT_EQ(sink.text().substr(sink.text().rfind("\x1b[")), "\x1b[?25h");
      EXPECT_NE(sink.text().find("\x1b[26;1H"), std::string::npos);
      continue;
    }
    EXPECT_EQ(t.row(), c.cursor_row);
    EXPECT_EQ(t.col(), 0);
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_EQ(t.sgr(), "");
    for (int row = c.cursor_row; row < t.rows(); ++row) EXPECT_EQ(t.RowText(row), "") << "terminal row " << row;
    if (c.last_drawn_shown_on >= 0) {
      EXPECT_EQ(t.RowText(c.last_drawn_shown_on), c.model.RowText(c.model.LastDrawnRow()));
    }
  }
}

// The cursor's own place does not count: on the last drawn row, or on a
// blank row far below it, the end is the line under the drawing. A colour in
// force does not reach the new line.
TEST(TerminalRenderer, FinishDecidesFromTheModelsLastDrawnRow) {
  struct Case {
    const char* what;
    int cursor_row, cursor_col;
    int want_row;
  };
  for (const Case& c :
       {Case{"behind the last text", 12, 10, 13}, Case{"far below it", 20, 4, 13}, Case{"above it", 3, 0, 13}}) {
    SCOPED_TRACE(c.what);
    StringSink sink;
    TerminalRenderer r(sink);
    ScreenModel m = TextOnRows({0, 12});
    m.at(12, 79) = Cell{'#', 0x1F};  // the last cell sent leaves its colours in force
    m.SetCursor(c.cursor_row, c.cursor_col);
    r.Finish(m);
    TerminalEmulator t;
    ASSERT_EQ(t.Feed(sink.text()), "");
    EXPECT_EQ(t.row(), c.want_row);
    EXPECT_EQ(t.col(), 0);
    EXPECT_EQ(t.sgr(), "");
    EXPECT_TRUE(t.cursor_visible());
  }
  // The drawing on the last row, in colour: the line scrolled in is plain.
  StringSink sink;
  TerminalRenderer r(sink);
  ScreenModel m = TextOnRows({24});
  m.at(24, 79) = Cell{'#', 0x1F};
  r.Finish(m);
  TerminalEmulator t;
  ASSERT_EQ(t.Feed(sink.text()), "");
  EXPECT_EQ(t.row(), 24);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(t.glyph(24, c), TerminalEmulator::Glyph{}) << c;
  EXPECT_EQ(t.glyph(23, 79), (TerminalEmulator::Glyph{U'#', "97;44"}));
}

// In a window too small for the screen only the line about the size shows;
// the cursor ends under it.
TEST(TerminalRenderer, FinishInATooSmallWindowEndsUnderTheLineAboutTheSize) {
  StringSink sink;
  TerminalRenderer r(sink);
  r.SetTerminalSize(20, 70);
  r.Finish(TextOnRows({0, 24}));
  TerminalEmulator t(20);
  ASSERT_EQ(t.Feed(sink.text()), "");
  EXPECT_EQ(t.RowText(0), TerminalRenderer::TooSmallLine(20, 70));
  EXPECT_EQ(t.row(), 1);
  EXPECT_EQ(t.col(), 0);
  EXPECT_TRUE(t.cursor_visible());
}

// A menu-like screen: a frame, a highlight bar, some text.
ScreenModel BusyScreen() {
  ScreenModel m;
  for (int c = 26; c <= 46; ++c) {
    m.at(8, c).ch = kH;
    m.at(17, c).ch = kH;
  }
  for (int r = 9; r <= 16; ++r) {
    m.at(r, 26).ch = kV;
    m.at(r, 46).ch = kV;
  }
  m.at(8, 26).ch = kTL;
  m.at(8, 46).ch = kTR;
  m.at(17, 26).ch = kBL;
  m.at(17, 46).ch = kBR;
  for (int c = 27; c <= 45; ++c) m.at(9, c).attr = kHighlightAttr;
  const std::string text = "Archive";
  for (std::size_t i = 0; i < text.size(); ++i)
    m.at(9, 28 + static_cast<int>(i)).ch = static_cast<std::uint8_t>(text[i]);
  m.at(24, 79).ch = 'z';
  m.SetCursor(25, 0);
  return m;
}

// After a continue or a resize the terminal's content is not known: it may
// have been scrolled, cleared or cropped. The next update sends every cell
// of the model again, in one write, and the terminal then shows the model.
// Under 80x25 one line says what is needed instead, and nothing else.
TEST(TerminalRenderer, AfterAContinueOrAResizeTheWholeScreenComesBackInOneWrite) {
  struct Case {
    const char* what;
    void (*event)(TerminalRenderer&, CountingSink&, TerminalEmulator&, const ScreenModel&);
  };
  const Case cases[] = {
      {"continued", [](TerminalRenderer& r, CountingSink&, TerminalEmulator&, const ScreenModel&) { r.Invalidate(); }},
      {"resized, large enough",
       [](TerminalRenderer& r, CountingSink&, TerminalEmulator&, const ScreenModel&) { r.SetTerminalSize(40, 120); }},
      {"shrunk, changed, grown back",
       [](TerminalRenderer& r, CountingSink& sink, TerminalEmulator& t, const ScreenModel& m) {
         r.SetTerminalSize(20, 70);
         ScreenModel changed = m;
         changed.at(9, 28).ch = 'X';
         sink.bytes.clear();
         r.Render(changed);
         EXPECT_EQ(sink.bytes, "\x1b[m\x1b[H\x1b[2J" + TerminalRenderer::TooSmallLine(20, 70));
         EXPECT_LE(TerminalRenderer::TooSmallLine(20, 70).size(), 69u);
         EXPECT_EQ(t.Feed(sink.bytes), "");
         sink.bytes.clear();
         r.Render(changed);
         EXPECT_EQ(sink.bytes, "") << "the line is shown once";
         r.SetTerminalSize(25, 80);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingSink sink;
    TerminalRenderer r(sink);
    TerminalEmulator t;
    const ScreenModel m = BusyScreen();
    r.Render(m);
    ASSERT_EQ(t.Feed(sink.bytes), "");
    // Whatever the terminal shows now is not the model.
    ASSERT_EQ(t.Feed("\x1b[H\x1b[2Jshell output\x1b[10;30H\x1b[7mbar"), "");
    c.event(r, sink, t, m);
    sink.bytes.clear();
    const int writes = sink.writes;
    r.Render(m);
    EXPECT_EQ(sink.writes, writes + 1);
    ASSERT_EQ(t.Feed(sink.bytes), "");
    EXPECT_EQ(t.Differences(m), "");
  }
}

// Without a UTF-8 locale only ASCII goes out: frames as + - | and =, other
// glyphs a close ASCII character.
TEST(TerminalRenderer, WithoutUtf8OnlyAsciiGoesOut) {
  const struct {
    std::uint8_t ch;
    char shown;
  } cases[] = {{kTL, '+'}, {kH, '='}, {kV, '|'}, {196, '-'}, {0x82, 'e'}, {0xDB, '#'}, {0x1B, '<'}, {0xE3, '?'}};
  for (const auto& c : cases) {
    StringSink sink;
    TerminalRenderer r(sink, /*utf8=*/false);
    ScreenModel m;
    m.at(0, 0).ch = c.ch;
    m.SetCursor(25, 0);
    EXPECT_EQ(r.Update(m), std::string("\x1b[?25l\x1b[m\x1b[2J\x1b[H") + c.shown) << int(c.ch);
  }
  StringSink sink;
  TerminalRenderer r(sink, /*utf8=*/false);
  ScreenModel m;
  for (int i = 0; i < ScreenModel::kRows * ScreenModel::kCols; ++i)
    m.at(i / ScreenModel::kCols, i % ScreenModel::kCols) =
        Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i % 3 ? 0x07 : 0x70)};
  r.Render(m);
  for (char b : sink.text()) ASSERT_LT(static_cast<unsigned char>(b), 128u);
}

}  // namespace
}  // namespace kestryn
