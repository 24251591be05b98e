#include "windows/pull_down_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "platform/console/in_out.h"
#include "platform/console/screen_console.h"
#include "platform/testing/screen_fixture.h"

namespace kestryn {

void PrintTo(const MenuChoice& c, std::ostream* os) {
  switch (c.kind) {
    case MenuChoice::kItem: *os << "item " << c.item; return;
    case MenuChoice::kEscape: *os << "escape"; break;
    case MenuChoice::kLeft: *os << "left"; break;
    case MenuChoice::kRight: *os << "right"; break;
  }
  if (c.item != 0) *os << " with item " << c.item;
}

namespace {

// The title, 17 characters, is the longest field, so the narrowest box has 17 + 2 = 19 columns
// inside. Opened at row 8, column 26, its frame ends at column 26 + 19 + 1 = 46 and, with eight
// items, at row 8 + 8 + 1 = 17.
constexpr std::string_view kFileMenu =
    "File Manipulation|Archive|Normal|Read-only|Hidden|System|Info|Shell|Delete file date";
using namespace testing::frame;

struct MenuRun {
  int code = -1;
  std::optional<MenuChoice> choice;  // none when the call did not return
  ScreenModel before;                // the screen just before the call
  int open_after = -1;
};

// Runs one menu call on a screen with some text on it.
MenuRun RunMenu(ScreenFixture& f, std::string_view menu, int row, int column, unsigned width, bool close_always,
                bool side_keys = false) {
  MenuRun run;
  run.code = f.Run([&](ScreenIo& s) {
    s.io.ClearScreen();
    for (int i = 0; i < 24; ++i) {
      s.io.WriteString("background row with some text in it, all the way " + std::to_string(i));
      s.io.WriteLn();
    }
    s.video.SetCursor(4, 7);
    run.before = s.screen;
    TextWindows windows(s.video, &s.io);
    run.choice = PullDownMenuArrows(windows, s.keys, row, column, menu, width, close_always, side_keys);
    run.open_after = windows.open_count();
    return 0;
  });
  return run;
}

std::string Repeat(std::uint8_t ch, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(ch)); }

TEST(PullDownMenu, FilewrightGeometryCellByCell) {
  ScreenFixture f("\r");
  MenuRun run = RunMenu(f, kFileMenu, 8, 26, 0, false);
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run.choice, MenuChoice::Item(1));
  EXPECT_EQ(run.open_after, 1);  // stays on the screen as the current window
  const ScreenModel& m = f.model();
  EXPECT_EQ(m.Row(8).substr(26, 21), std::string(1, char(kTL)) + char(kH) + "File Manipulation" + char(kH) + char(kTR));
  EXPECT_EQ(m.Row(17).substr(26, 21), std::string(1, char(kBL)) + Repeat(kH, 19) + char(kBR));
  const char* items[] = {"Archive", "Normal", "Read-only", "Hidden", "System", "Info", "Shell", "Delete file date"};
  for (int k = 0; k < 8; ++k) {
    const int r = 9 + k;
    EXPECT_EQ(m.at(r, 26).ch, kV);
    EXPECT_EQ(m.at(r, 46).ch, kV);
    std::string inner(1, ' ');
    inner += items[k];
    inner.resize(19, ' ');
    EXPECT_EQ(m.Row(r).substr(27, 19), inner) << r;
    for (int c = 27; c <= 45; ++c) EXPECT_EQ(m.at(r, c).attr, k == 0 ? kHighlightAttr : kNormalAttr) << r << "," << c;
    EXPECT_EQ(m.at(r, 26).attr, kNormalAttr);
    EXPECT_EQ(m.at(r, 46).attr, kNormalAttr);
  }
  // Outside the box the screen is as it was.
  for (int r = 0; r < ScreenModel::kRows; ++r)
    for (int c = 0; c < ScreenModel::kCols; ++c)
      if (r < 8 || r > 17 || c < 26 || c > 46) {
        ASSERT_EQ(m.at(r, c), run.before.at(r, c)) << r << "," << c;
      }
  EXPECT_FALSE(m.cursor_visible());  // parked
}

TEST(PullDownMenu, KeysOfTheFilewrightMenu) {
  struct Case {
    std::string_view what;
    std::vector<std::string> keys;
    MenuChoice choice;
  };
  const Case cases[] = {
      {"Enter takes item 1", {"\r"}, MenuChoice::Item(1)},
      {"Down Down Enter", {"\x1b[B\x1b[B\r"}, MenuChoice::Item(3)},
      {"SS3 Down", {"\x1bOB\r"}, MenuChoice::Item(2)},
      {"Space moves down", {"  \r"}, MenuChoice::Item(3)},
      {"Up on item 1 wraps to the last", {"\x1b[A\r"}, MenuChoice::Item(8)},
      {"Down on the last wraps to item 1", {"\x1b[F\x1b[B\r"}, MenuChoice::Item(1)},
      {"Space on the last wraps to item 1", {"\x1bOF \r"}, MenuChoice::Item(1)},
      {"End", {"\x1b[4~\r"}, MenuChoice::Item(8)},
      {"Home", {"\x1b[B\x1b[B\x1b[1~\r"}, MenuChoice::Item(1)},
      {"Home SS3", {"\x1b[B\x1bOH\r"}, MenuChoice::Item(1)},
      {"s chooses System at once", {"s"}, MenuChoice::Item(5)},
      {"S chooses System at once", {"S"}, MenuChoice::Item(5)},
      {"a and A choose Archive", {"\x1b[Ba"}, MenuChoice::Item(1)},
      {"A", {"A"}, MenuChoice::Item(1)},
      {"d chooses Delete file date", {"d"}, MenuChoice::Item(8)},
      {"Shell only with the cursor keys", {"\x1b[F\x1b[A\r"}, MenuChoice::Item(7)},
      {"Esc leaves", {"\x1b[B", "\x1b", ""}, MenuChoice::Escape()},
      {"function keys, Ins, Del, PgUp stay",
       {"\x1bOP\x1b[15~\x1b[24~\x1b[2~\x1b[3~\x1b[5~\x1b[Z\r"},
       MenuChoice::Item(1)},
      {"letters no item begins with", {"xqz9!\t\r"}, MenuChoice::Item(1)},
      {"Left and Right without side keys", {"\x1b[B\x1b[D\x1b[C\r"}, MenuChoice::Item(2)},
      {"Ctrl-Up, mouse, focus reports are swallowed",
       {"\x1b[1;5A\x1b[M !!\x1b[<0;3;4M\x1b[I\x1b[O\r"},
       MenuChoice::Item(1)},
  };
  for (const Case& c : cases) {
    ScreenFixture f(c.keys);
    MenuRun run = RunMenu(f, kFileMenu, 8, 26, 0, false);
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.choice, c.choice) << c.what;
    if (c.choice.kind == MenuChoice::kItem) {
      // The chosen item is the highlighted one and the box is left up.
      EXPECT_EQ(f.model().at(8 + static_cast<int>(c.choice.item), 27).attr, kHighlightAttr) << c.what;
      EXPECT_EQ(run.open_after, 1) << c.what;
      int highlighted = 0;
      for (int r = 9; r <= 16; ++r) highlighted += f.model().at(r, 30).attr == kHighlightAttr;
      EXPECT_EQ(highlighted, 1) << c.what;
    }
  }
}

TEST(PullDownMenu, ItemStartingWithALowerCaseLetterIsNotChosenByIt) {
  ScreenFixture f("aB");
  MenuRun run = RunMenu(f, "Pick|alpha|Beta", 2, 2, 0, true);
  EXPECT_EQ(run.choice, MenuChoice::Item(2));
}

TEST(PullDownMenu, MovingKeysMoveEvenWhereAnItemStartsWithTheirCode) {
  // Space is 32 and Down's code is 194 (a CP437 box piece): items starting
  // with those bytes are reached by moving, not chosen by the key.
  struct Case {
    std::string_view what;
    std::string menu;
    std::string keys;
    MenuChoice choice;
  };
  const Case cases[] = {
      {"Space", "Pick|one| two|three", " \r", MenuChoice::Item(2)},
      {"Down", "Pick|one|\xC2two|three", "\x1b[B\r", MenuChoice::Item(2)},
      {"Space, then a letter chooses", "Pick|one| two|Three", " t", MenuChoice::Item(3)},
  };
  for (const Case& c : cases) {
    ScreenFixture f(c.keys);
    MenuRun run = RunMenu(f, c.menu, 2, 2, 0, true);
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.choice, c.choice) << c.what;
  }
}

TEST(PullDownMenu, SideKeys) {
  struct Case {
    std::string keys;
    MenuChoice choice;
  };
  const Case cases[] = {
      {"\x1b[D", MenuChoice::Left()},        {"\x1b[C", MenuChoice::Right()},   {"\x1bOD", MenuChoice::Left()},
      {"\x1b[B\x1b[C", MenuChoice::Right()}, {"\x1b[B\r", MenuChoice::Item(2)},
  };
  for (const Case& c : cases) {
    ScreenFixture f(c.keys);
    MenuRun run = RunMenu(f, kFileMenu, 8, 26, 0, false, true);
    EXPECT_EQ(run.choice, c.choice);
    // Left and Right always close the box, even without close always.
    const bool side = c.choice.kind != MenuChoice::kItem;
    EXPECT_EQ(run.open_after, side ? 0 : 1);
    if (side) {
      EXPECT_TRUE(f.model().SameCells(run.before));
    }
  }
}

TEST(PullDownMenu, ClosingBringsBackScreenAndCursor) {
  struct Case {
    std::vector<std::string> keys;
    bool close_always;
  };
  // Three ways out: Esc with close_always false, then Enter and a letter with it true. The ESC
  // byte also begins the arrow sequences, so the lone one gets a chunk of its own.
  for (const Case& c : {Case{{"\x1b[B", "\x1b", ""}, false}, Case{{"\x1b[B\r"}, true}, Case{{"N"}, true}}) {
    ScreenFixture f(c.keys);
    MenuRun run = RunMenu(f, kFileMenu, 8, 26, 0, c.close_always);
    EXPECT_EQ(run.open_after, 0);
    EXPECT_TRUE(f.model().SameCells(run.before)) << f.model().TextDump();
    EXPECT_EQ(f.model().cursor_row(), 4);
    EXPECT_EQ(f.model().cursor_col(), 7);
  }
}

TEST(PullDownMenu, WidthAndPlacement) {
  struct Case {
    std::string_view what;
    std::string menu;
    int column;
    unsigned width;
    int left, right;  // frame columns
  };
  const std::string ten = "T|" + std::string(10, 'x');
  const std::string twenty_seven = "T|" + std::string(27, 'y');
  // The right frame is at left + inner + 1. Width 30 leaves 28 inside, but 27 characters need 29,
  // so the frame ends at 5 + 29 + 1 = 35 instead of 34. With 19 inside, column 60 would put the
  // right frame at 80, past the last column 79, so the box moves to 80 - 19 - 2 = 59.
  const Case cases[] = {
      {"width 30, longest 10: W 28", ten, 5, 30, 5, 34},
      {"width 30, longest 27: W 29", twenty_seven, 5, 30, 5, 35},
      {"width 0: narrowest", ten, 5, 0, 5, 18},
      {"width 2 counts as inner 2", ten, 5, 2, 5, 18},
      {"column 70 with W 19 moves to 59", std::string(kFileMenu), 70, 0, 59, 79},
      {"right frame exactly on 79 stays", std::string(kFileMenu), 59, 0, 59, 79},
      {"one column further moves", std::string(kFileMenu), 60, 0, 59, 79},
  };
  for (const Case& c : cases) {
    ScreenFixture f("\r");
    MenuRun run = RunMenu(f, c.menu, 3, c.column, c.width, false);
    EXPECT_EQ(f.model().at(3, c.left).ch, kTL) << c.what;
    EXPECT_EQ(f.model().at(3, c.right).ch, kTR) << c.what;
    // The highlight reaches the last column inside the frame, past the end of a short item.
    EXPECT_EQ(f.model().at(4, c.right - 1).attr, kHighlightAttr) << c.what;
    EXPECT_EQ(run.code, 0) << c.what;
    if (c.right < 79) {
      EXPECT_NE(f.model().at(3, c.right + 1).ch, kH) << c.what;
    }
  }
}

TEST(PullDownMenu, TooManyItemsIsTheRangeError) {
  std::string nineteen = "T";
  for (int i = 0; i < 19; ++i) nineteen += "|item" + std::to_string(i);
  {
    ScreenFixture f("\x1bOF\r");
    MenuRun run = RunMenu(f, nineteen, 0, 0, 0, true);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.choice, MenuChoice::Item(19));
  }
  ScreenFixture f("\r");
  MenuRun run = RunMenu(f, nineteen + "|one more", 0, 0, 0, true);
  EXPECT_EQ(run.code, 1);  // the range error
  EXPECT_NE(f.model().TextDump().find("--- value out of range"), std::string::npos);
}

TEST(PullDownMenu, BoxBelowTheScreenIsTheRangeErrorWhenItCloses) {
  ScreenFixture f(std::vector<std::string>{"\x1b", ""});
  MenuRun run = RunMenu(f, kFileMenu, 20, 26, 0, true);
  EXPECT_EQ(run.code, 1);  // the range error
  // The Esc was read: the error comes as the box closes, and the call never
  // returns.
  EXPECT_EQ(f.keys_consumed(), 1u);
  EXPECT_EQ(run.choice, std::nullopt);
  EXPECT_NE(f.model().TextDump().find("--- value out of range"), std::string::npos);
}

// Neither script ends the menu, so RunMenu's lambda does not get to return its 0: the program ends
// while a key is being read.
TEST(PullDownMenu, CtrlCAndTheEndOfInputEndTheProgramWith6) {
  for (std::string keys : {"\x1b[B\x03", "\x1b[B"}) {
    ScreenFixture f(keys);
    MenuRun run = RunMenu(f, kFileMenu, 8, 26, 0, true);
    EXPECT_EQ(run.code, 6);
  }
}

TEST(PullDownMenu, KeyCodes) {
  // A key with a character is that character, whatever its scan code; one
  // without is 114 past its scan code in a byte, but for 3 and 0.
  struct Case {
    KeyEvent key;
    std::uint8_t code;
  };
  const Case cases[] = {
      {{13, 28}, 13},
      {{27, 1}, 27},
      {{' ', 57}, 32},
      {{'a', 30}, 'a'},
      {{'x', 0}, 'x'},
      {{0xC2, 0}, 0xC2},
      {{0, scan::kHome}, 185},
      {{0, scan::kUp}, 186},
      {{0, scan::kPgUp}, 187},
      {{0, scan::kLeft}, 189},
      {{0, scan::kRight}, 191},
      {{0, scan::kEnd}, 193},
      {{0, scan::kDown}, 194},
      {{0, scan::kPgDn}, 195},
      {{0, scan::kInsert}, 196},
      {{0, scan::kDelete}, 197},
      {{0, scan::kF1}, 173},
      {{0, scan::kF11}, 247},
      {{0, scan::kF12}, 248},
      {{0, scan::kNul}, 0},
      {{0, 0}, 128},
      {{0, scan::kShiftTab}, 129},
      {{0, 142}, 0},
      {{0, 255}, 113},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuKeyCode(c.key), c.code) << int(c.key.ch) << "/" << int(c.key.scan);
}

TEST(PullDownMenu, WithoutItemsEnterLeavesAsEscDoes) {
  for (std::string keys : {"\r", "x\x1b[B\r"}) {
    ScreenFixture f(keys);
    MenuRun run = RunMenu(f, "Only a title", 3, 3, 0, false);
    EXPECT_EQ(run.code, 0) << keys;
    EXPECT_EQ(run.choice, MenuChoice::Escape()) << keys;
    EXPECT_EQ(run.open_after, 0) << keys;
    EXPECT_TRUE(f.model().SameCells(run.before)) << keys;
  }
}

// The two menus of the programs, where they stand.
struct ProgramMenu {
  const char* name;
  std::string_view menu;
  int row, column;
  bool close_always;
  unsigned items;
  int inner;  // columns inside the frame
};
constexpr ProgramMenu kProgramMenus[] = {
    {"scrivo3", "Language choice|Modula-2|Pascal|Lisp|C|QuickBasic|GW Basic|DOS batch file", 11, 26, true, 7, 17},
    {"filewright", kFileMenu, 8, 26, false, 8, 19},
};

// A mouse report as a terminal sends it (SGR form, 1-based) for a cell of
// the screen, on a terminal whose first row shows the screen's row offset.
std::string Report(int button, int row, int col, int offset, char final_byte = 'M') {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row - offset + 1) +
         final_byte;
}
std::string Click(int row, int col, int offset) { return Report(0, row, col, offset); }
std::string Wheel(bool down, int offset) { return Report(down ? 65 : 64, 1, 1, offset); }

struct MouseRun {
  MenuRun run;
  std::vector<bool> switched;  // the reports switched on (true) and off
};

// One menu call with a mouse at a terminal whose first row shows the
// screen's row offset.
MouseRun RunMenuWithMouse(ScreenFixture& f, const ProgramMenu& m, int offset, bool shown = true) {
  MouseRun r;
  r.run.code = f.Run([&](ScreenIo& s) {
    s.keys.SetMouse({.reports = [&](bool on) { r.switched.push_back(on); },
                     .to_screen =
                         [=](MouseReport& report) {
                           report.row += offset;
                           return shown;
                         }});
    r.run.before = s.screen;
    TextWindows windows(s.video, &s.io);
    r.run.choice = PullDownMenu(windows, s.keys, m.row, m.column, m.menu, 0, m.close_always);
    r.run.open_after = windows.open_count();
    return 0;
  });
  return r;
}

// A left click on an item chooses it as Enter would, anywhere on its row
// inside the frame, on a terminal as tall as the screen and on one a row
// shorter that shows the screen from its second row. The reports are on
// while the menu waits and off once it is left.
TEST(PullDownMenuMouse, AClickChoosesEachItemOfBothMenus) {
  for (const ProgramMenu& m : kProgramMenus) {
    for (int offset : {0, 1}) {
      for (unsigned k = 1; k <= m.items; ++k) {
        for (int col : {m.column + 1, m.column + 5, m.column + m.inner}) {
          SCOPED_TRACE(std::string(m.name) + " item " + std::to_string(k) + " offset " + std::to_string(offset) +
                       " column " + std::to_string(col));
          ScreenFixture f(Click(m.row + static_cast<int>(k), col, offset));
          const MouseRun r = RunMenuWithMouse(f, m, offset);
          EXPECT_EQ(r.run.code, 0);
          EXPECT_EQ(r.run.choice, MenuChoice::Item(k));
          EXPECT_EQ(r.switched, (std::vector<bool>{true, false}));
          if (!m.close_always) {
            EXPECT_EQ(f.model().at(m.row + static_cast<int>(k), m.column + 1).attr, kHighlightAttr);
            int highlighted = 0;
            for (unsigned i = 1; i <= m.items; ++i)
              highlighted += f.model().at(m.row + static_cast<int>(i), m.column + 3).attr == kHighlightAttr;
            EXPECT_EQ(highlighted, 1);
          }
        }
      }
    }
  }
}

// The wheel moves the highlight as Up and Down do, round the ends.
TEST(PullDownMenuMouse, TheWheelMovesTheHighlight) {
  for (const ProgramMenu& m : kProgramMenus) {
    for (unsigned k = 1; k <= m.items; ++k) {
      std::string down;
      for (unsigned i = 1; i < k; ++i) down += Wheel(true, 0);
      ScreenFixture f(down + "\r");
      EXPECT_EQ(RunMenuWithMouse(f, m, 0).run.choice, MenuChoice::Item(k)) << m.name << " down " << k - 1;
    }
    ScreenFixture up(Wheel(false, 1) + "\r");
    EXPECT_EQ(RunMenuWithMouse(up, m, 1).run.choice, MenuChoice::Item(m.items)) << m.name << " up from item 1";
    ScreenFixture round(Wheel(false, 0) + Wheel(true, 0) + Wheel(true, 0) + "\r");
    EXPECT_EQ(RunMenuWithMouse(round, m, 0).run.choice, MenuChoice::Item(2)) << m.name << " round the end";
  }
}

// A click anywhere but on an item, with another button, a release, a wheel
// to the side: nothing happens, the highlight stays, and the menu waits on.
TEST(PullDownMenuMouse, AClickElsewhereDoesNothing) {
  for (const ProgramMenu& m : kProgramMenus) {
    const int first = m.row + 1;
    const int bottom = m.row + static_cast<int>(m.items) + 1;
    const int right = m.column + m.inner + 1;
    const struct {
      const char* what;
      std::string report;
    } cases[] = {
        {"the title", Click(m.row, m.column + 5, 0)},
        {"the bottom frame", Click(bottom, m.column + 5, 0)},
        {"the left frame", Click(first + 1, m.column, 0)},
        {"the right frame", Click(first + 1, right, 0)},
        {"left of the box", Click(first + 1, m.column - 1, 0)},
        {"right of the box", Click(first + 1, right + 1, 0)},
        {"above the box", Click(0, m.column + 5, 0)},
        {"below the screen", Click(30, m.column + 5, 0)},
        {"the right button on an item", Report(2, first + 2, m.column + 5, 0)},
        {"the middle button on an item", Report(1, first + 2, m.column + 5, 0)},
        {"a release on an item", Report(0, first + 2, m.column + 5, 0, 'm')},
        {"a motion over an item", Report(32, first + 2, m.column + 5, 0)},
        {"the wheel sideways", Report(66, first + 2, m.column + 5, 0)},
    };
    for (const auto& c : cases) {
      ScreenFixture f(c.report + "\r");
      const MouseRun r = RunMenuWithMouse(f, m, 0);
      EXPECT_EQ(r.run.choice, MenuChoice::Item(1)) << m.name << ": " << c.what;
      EXPECT_EQ(r.switched, (std::vector<bool>{true, false})) << m.name << ": " << c.what;
      if (!m.close_always) {
        EXPECT_EQ(f.model().at(first, m.column + 3).attr, kHighlightAttr) << m.name << ": " << c.what;
      }
    }
  }
}

// However the menu is left (Esc, Ctrl-C, the input ending), the reports
// go off; and without a mouse (a pipe) a report is no key at all.
TEST(PullDownMenuMouse, TheReportsGoOffOnEveryWayOut) {
  const ProgramMenu& m = kProgramMenus[1];
  const struct {
    const char* what;
    std::vector<std::string> keys;
    int code;
  } cases[] = {
      {"Esc", {"\x1b", ""}, 0},
      {"a letter", {"s"}, 0},
      {"Ctrl-C", {"\x03"}, 6},
      {"the end of the input", {""}, 6},
  };
  for (const auto& c : cases) {
    ScreenFixture f(c.keys);
    const MouseRun r = RunMenuWithMouse(f, m, 0);
    EXPECT_EQ(r.run.code, c.code) << c.what;
    EXPECT_EQ(r.switched, (std::vector<bool>{true, false})) << c.what;
  }
  // A terminal too small for the screen shows a line instead: a click
  // there is on nothing.
  ScreenFixture small(Click(m.row + 3, m.column + 5, 0) + "\r");
  EXPECT_EQ(RunMenuWithMouse(small, m, 0, /*shown=*/false).run.choice, MenuChoice::Item(1));
  ScreenFixture plain(Click(m.row + 3, m.column + 5, 0) + "\r");
  MenuRun run = RunMenu(plain, m.menu, m.row, m.column, 0, false);
  EXPECT_EQ(run.choice, MenuChoice::Item(1));
}

}  // namespace
}  // namespace kestryn
