/*
 * Checks the bytes TerminalRenderer produces for a ScreenModel, in two ways. Some tests compare
 * exact escape sequences, which pins down how little is sent. Others feed the bytes to a
 * TerminalEmulator and compare the resulting screen, which leaves the choice of sequences open.
 * Renderer, model and emulator keep their state between updates, so the steps within a test depend
 * on their order.
 */
#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/testing/terminal_emulator.h"

namespace kestryn {
namespace {

using testing::TerminalEmulator;

TEST(AttrSgr, Attributes) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  // The high digit is the background and the low one the foreground. PC and ANSI number colours
  // differently: in 0x1F, background 1 is blue, ANSI 44, and foreground 15 is bright white, 97. In
  // 0x87 the top bit becomes blink, 5, and leaves background 0. The normal attribute and its
  // reverse use no colour numbers, so they follow the terminal's own colours.
  const Case cases[] = {
      {0x07, "\x1b[m"},          {0x70, "\x1b[0;7m"},        {0x1F, "\x1b[0;97;44m"},
      {0x4E, "\x1b[0;93;41m"},   {0x87, "\x1b[0;37;40;5m"},  {0x00, "\x1b[0;30;40m"},
      {0x0F, "\x1b[0;97;40m"},   {0x71, "\x1b[0;34;47m"},    {0x32, "\x1b[0;32;46m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttrSgr(c.attr), c.sgr) << int(c.attr);
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  StringSink sink;
  TerminalRenderer r(sink);
  ScreenModel m;
  m.Clear();
  m.SetCursor(0, 0);
  // The first update can assume nothing about the terminal, so it resets the attributes and erases
  // the screen before it places and shows the cursor.
  EXPECT_EQ(r.Update(m), "\x1b[m\x1b[2J\x1b[H\x1b[?25h");
  EXPECT_EQ(r.Update(m), "");
  struct Step {
    const char* what;
    void (*change)(ScreenModel&);
    std::string bytes;
  };
  // The steps build on one another and can't be reordered. Model positions count from 0 and escape
  // sequences from 1, so cell (4, 9) is addressed as 5;10. The trailing \x1b[H returns the cursor
  // to the model's position after drawing. In the attribute step, two unchanged blanks are sent
  // again because they are shorter than a cursor move; on the way back the terminal is still in
  // reverse, so a column move is expected instead.
  const Step steps[] = {
      {"one cell", [](ScreenModel& s) { s.at(4, 9).ch = 'X'; }, "\x1b[5;10HX\x1b[H"},
      {"a box corner and its neighbour", [](ScreenModel& s) { s.at(4, 9).ch = 201; s.at(4, 10).ch = 205; },
       "\x1b[5;10H\u2554\u2550\x1b[H"},
      {"attribute only", [](ScreenModel& s) { s.at(0, 2).attr = 0x70; }, "  \x1b[7m \x1b[H"},
      {"back to normal", [](ScreenModel& s) { s.at(0, 2).attr = 0x07; }, "\x1b[3G\x1b[m \x1b[H"},
      {"a short gap is sent again", [](ScreenModel& s) { s.at(2, 0).ch = 'a'; s.at(2, 2).ch = 'b'; },
       "\x1b[3;1Ha b\x1b[H"},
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
  // Counts the calls, which the text collected by a StringSink could not show.
  struct CountingSink : ByteSink {
    void Write(std::string_view b) override {
      ++writes;
      bytes += b;
    }
    int writes = 0;
    std::string bytes;
  } sink;
  TerminalRenderer r(sink);
  ScreenModel m;
  // Characters 100 to 179 include glyphs of two and three UTF-8 bytes, so the single write has to
  // hold a row of mixed lengths.
  for (int c = 0; c < 80; ++c) m.at(10, c) = Cell{static_cast<std::uint8_t>(c + 100), 0x1E};
  r.Render(m);
  EXPECT_EQ(sink.writes, 1);
  r.Render(m);
  EXPECT_EQ(sink.writes, 1);  // nothing changed: nothing sent
}

TEST(TerminalRenderer, TerminalFollowsRandomChanges) {
  // With a fixed seed, a failing round comes up again when the same build is rerun.
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  StringSink sink;
  TerminalRenderer r(sink);
  TerminalEmulator t;
  ScreenModel m;
  const std::uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x4E, 0x87, 0x00};
  for (int round = 0; round < 300; ++round) {
    // About one round in ten clears the model and one in ten invalidates the renderer; the rest
    // write 1 to 60 cells, some of them possibly more than once.
    const int op = pick(0, 9);
    if (op == 0) {
      m.Clear();
    } else if (op == 1) {
      r.Invalidate();
    } else {
      for (int n = pick(1, 60); n > 0; --n)
        m.at(pick(0, 24), pick(0, 79)) = Cell{static_cast<std::uint8_t>(pick(0, 255)), attrs[pick(0, 5)]};
    }
    // Row 25 is below the screen, so some rounds park the cursor.
    m.SetCursor(pick(0, 25), pick(0, 79));
    // The emulator is never reset, so a change the renderer wrongly left out stays visible as a
    // difference. ASSERT stops there, as later rounds would start from a screen that is already
    // wrong.
    ASSERT_EQ(t.Feed(r.Update(m)), "");
    ASSERT_EQ(t.Differences(m), "") << "round " << round;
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
  // Model and terminal now differ on purpose in row 6, so Differences can't be used yet and single
  // glyphs are checked.
  for (int c = 0; c < 10; ++c) EXPECT_EQ(t.glyph(5, c).u, U'=') << c;
  EXPECT_EQ(t.glyph(6, 0).u, U's');  // still the child's
  EXPECT_EQ(t.glyph(6, 4).u, U'l');

  // A later write there is sent, whatever the renderer last sent there.
  m.at(6, 0) = Cell{'x', 0x70};
  ASSERT_EQ(t.Feed(r.Update(m)), "");
  // The "7" shows that the reverse attribute went out along with the character.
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
  // No update comes before this, so all the emulator knows is what Leave sent.
  r.Leave(m);
  TerminalEmulator t;
  ASSERT_EQ(t.Feed(sink.text()), "");
  // Row 25 doesn't exist on the terminal; the cursor ends on the last row, 24, with the attributes
  // back to normal despite the reverse cell.
  EXPECT_EQ(t.row(), 24);
  EXPECT_EQ(t.col(), 0);
  EXPECT_EQ(t.sgr(), "");
}

}  // namespace
}  // namespace kestryn
