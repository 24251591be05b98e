#include "filetools/filewright.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "filetools/dos_files.h"
#include "platform/posix/file_system.h"
#include "platform/testing/screen_fixture.h"
#include "platform/testing/system_support.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

using testing::ScratchDir;

using namespace testing::frame;

// windows_open is meaningful only when the run returned normally. Code 6 leaves Run() without
// returning, so the count is never stored and stays at -1.
struct RunResult {
  int code;
  int windows_open;
};

RunResult RunIn(ScreenFixture& f, ProcessRunner& runner, bool keep_every_box = false) {
  int open = -1;
  int code = f.Run([&](ScreenIo& s) {
    Filewright program = keep_every_box ? Filewright::KeepingEveryBox(s, runner) : Filewright(s, runner);
    int c = program.Run();
    // The count has to be read here, because the program and its window stack are gone once the
    // lambda returns.
    open = program.windows().open_count();
    return c;
  });
  return {code, open};
}

// Cells of one row from column `from` for text.size() columns, as CP437.
std::string Cells(const ScreenModel& m, int row, int from, std::size_t n) {
  return m.Row(row).substr(static_cast<std::size_t>(from), n);
}

// title_col is the column of the title's first letter, centred between the corners and rounded
// down. For the name box the inside is columns 4 to 34, 31 wide, and "Filename" takes 8: 4 + (31 -
// 8) / 2 = 15.
struct Frame {
  const char* name;
  int top, left, bottom, right;
  std::string_view title;
  int title_col;
};
// The order matters: tests pick the menu as kFrames[2] and the action box as kFrames[3].
constexpr Frame kFrames[] = {
    {"program box", 1, 13, 3, 63, "PROGRAM", 35},     {"input box", 5, 3, 7, 79, "Input", 39},
    {"menu", 8, 26, 17, 46, "File Manipulation", 28}, {"action box", 18, 40, 23, 79, "Action", 57},
    {"name box", 20, 3, 23, 35, "Filename", 15},
};

void ExpectFrame(const ScreenModel& m, const Frame& f) {
  SCOPED_TRACE(f.name);
  auto ch = [&](int r, int c) { return m.at(r, c).ch; };
  EXPECT_EQ(ch(f.top, f.left), kTL);
  EXPECT_EQ(ch(f.top, f.right), kTR);
  EXPECT_EQ(ch(f.bottom, f.left), kBL);
  EXPECT_EQ(ch(f.bottom, f.right), kBR);
  for (int c = f.left + 1; c < f.right; ++c) {
    // Index into the title for this column. It is negative left of the title and past its size on
    // the right, and both mean a plain horizontal line.
    const int t = c - f.title_col;
    const std::uint8_t want = t >= 0 && t < static_cast<int>(f.title.size())
                                  ? static_cast<std::uint8_t>(f.title[static_cast<std::size_t>(t)])
                                  : kH;
    EXPECT_EQ(ch(f.top, c), want) << "top line, column " << c;
    EXPECT_EQ(ch(f.bottom, c), kH) << "bottom line, column " << c;
  }
  for (int r = f.top + 1; r < f.bottom; ++r) {
    EXPECT_EQ(ch(r, f.left), kV) << "row " << r;
    EXPECT_EQ(ch(r, f.right), kV) << "row " << r;
  }
  // The step is the height of the box, so this visits just the top and bottom rows. It needs
  // bottom to be greater than top, or the loop would not end.
  for (int r = f.top; r <= f.bottom; r += f.bottom - f.top)
    for (int c = f.left; c <= f.right; ++c) EXPECT_EQ(m.at(r, c).attr, kNormalAttr) << r << "," << c;
}

// The text of a box's output area, row by row, trailing blanks dropped.
std::vector<std::string> AreaText(const ScreenModel& m, int top, int left, int bottom, int right) {
  std::vector<std::string> rows;
  for (int r = top; r <= bottom; ++r) {
    std::string s = Cells(m, r, left, static_cast<std::size_t>(right - left + 1));
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and an empty string remains.
    s.erase(s.find_last_not_of(' ') + 1);
    rows.push_back(s);
  }
  return rows;
}
// The inside of the action box, one cell in from its frame on each side, which gives four rows.
std::vector<std::string> ActionText(const ScreenModel& m) { return AreaText(m, 19, 41, 22, 78); }
// Gives the screen row of the highlighted item, or -1 if there is none. Item i of the menu,
// counted from 0, is on row 9 + i, so Info, item 5, is on row 14. Column 27 decides whether a row
// is highlighted, then the bar is checked over its full width.
int HighlightedMenuRow(const ScreenModel& m) {
  int found = -1;
  for (int r = 9; r <= 16; ++r) {
    if (m.at(r, 27).attr == kHighlightAttr) {
      EXPECT_EQ(found, -1) << "two items highlighted";
      found = r;
      for (int c = 27; c <= 45; ++c) EXPECT_EQ(m.at(r, c).attr, kHighlightAttr) << r << "," << c;
    }
  }
  return found;
}

// Worked out at run time because Info shows the year of a file the test has just written.
std::string ThisYear() {
  std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  return std::to_string(static_cast<int>(today.year()));
}

// The keys are the name with Enter, i for Info, and n to end.
TEST(Filewright, LayoutAfterOnePassWithInfo) {
  ScratchDir dir;
  dir.Write("memo.txt", "hello");
  ScreenFixture f("memo.txt\rin", dir.path().string());
  RecordingRunner runner;
  RunResult r = RunIn(f, runner);
  EXPECT_EQ(r.code, 0);
  const ScreenModel& m = f.model();
  for (const Frame& frame : kFrames) ExpectFrame(m, frame);
  for (int row : {0, 4, 24}) EXPECT_EQ(m.Row(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(Cells(m, 2, 14, 49), "Edwin Vorley's Filewright version 5.3            ");
  // The question was answered and its line end cleared the one-row box.
  EXPECT_EQ(Cells(m, 6, 4, 75), std::string(75, ' '));
  EXPECT_EQ(m.cursor_row(), 6);
  EXPECT_EQ(m.cursor_col(), 4);
  EXPECT_EQ(AreaText(m, 21, 4, 22, 34), (std::vector<std::string>{"memo.txt", ""}));
  // A file that no action has touched yet already reports the archive bit, hexadecimal 20.
  EXPECT_EQ(ActionText(m),
            (std::vector<std::string>{"Year of the file ->      " + ThisYear(), "The file's size is ->     5",
                                      "The attribute number of file ->0020", "This is a normal, archived file."}));
  const char* items[] = {"Archive", "Normal", "Read-only", "Hidden", "System", "Info", "Shell", "Delete file date"};
  for (int i = 0; i < 8; ++i) {
    std::string row(1, ' ');
    row += items[i];
    row.resize(19, ' ');
    EXPECT_EQ(Cells(m, 9 + i, 27, 19), row);
  }
  EXPECT_EQ(HighlightedMenuRow(m), 14);  // Info, chosen by its letter
  // Everything outside the highlight is in the normal attribute.
  std::string attrs = m.AttrDump();
  // One highlighted row covers columns 27 to 45, which is 19 cells.
  EXPECT_EQ(std::count(attrs.begin(), attrs.end(), '#'), 19);
  EXPECT_EQ(std::count(attrs.begin(), attrs.end(), '?'), 0);
}

TEST(Filewright, NamesThatFailAreAskedForAgainOnTheSameRow) {
  ScratchDir dir;
  dir.Write("memo.txt", "hello");
  // A directory exists under its name but is refused like a missing file. The space after "sub" in
  // the keys ends that name just as Enter does.
  std::filesystem::create_directory(dir / "sub");
  // The input ends at the menu, which ends the program with code 6.
  ScreenFixture f("ghost\rsub memo.txt\r", dir.path().string());
  RecordingRunner runner;
  EXPECT_EQ(RunIn(f, runner).code, 6);
  const ScreenModel& m = f.model();
  // 24 + 5 + 24 + 3 columns, then the row wraps: a one-row box is cleared
  // and the writing goes on from its left.
  std::string first = "Enter name of file ---> ghostEnter name of file ---> sub";
  // The first two prompts and names fill 56 of the 75 columns, so 19 characters of the third
  // prompt still fit. The row is then cleared, and "---> memo.txt" is what remains visible.
  std::string rest = std::string("Enter name of file ---> memo.txt").substr(75 - first.size());
  rest.resize(75, ' ');
  EXPECT_EQ(Cells(m, 6, 4, 75), rest);
  EXPECT_EQ(AreaText(m, 21, 4, 21, 34)[0], "memo.txt");
}

// The first menu is closed by Esc with no earlier menu beneath it, so its whole area must be blank
// again.
TEST(Filewright, EscInTheMenuLeavesAnEmptyActionBox) {
  ScratchDir dir;
  dir.Write("f", "x");
  ScreenFixture f(std::vector<std::string>{"f\r", "\x1b", "n"}, dir.path().string());
  RecordingRunner runner;
  EXPECT_EQ(RunIn(f, runner).code, 0);
  const ScreenModel& m = f.model();
  for (int r = 8; r <= 17; ++r) EXPECT_EQ(Cells(m, r, 26, 21), std::string(21, ' ')) << "row " << r;
  EXPECT_EQ(ActionText(m), (std::vector<std::string>{"", "", "", ""}));
  ExpectFrame(m, kFrames[3]);
  // Four keys: f, Enter, Esc and n. Esc must not swallow the n that follows.
  EXPECT_EQ(f.keys_consumed(), 4u);
  // Esc writes nothing, so the file keeps the archive bit it was created with.
  EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "f"), 0x20);
}

// Every key is one keypress, at every kind of read, from a pipe as at a
// terminal: a byte read after an Esc answers the very next read, a UTF-8
// character is one key, and the second half of an arrow never answers a
// later question.
TEST(Filewright, EachKeyAnswersOneRead) {
  struct Case {
    const char* name;
    std::string keys;
    bool terminal;
    int code;
    std::uint16_t attributes;  // of the file "f", first hidden and read-only
    std::size_t consumed;      // bytes of the keys taken
  };
  const std::string e_acute = "\xc3\xa9";
  // In the second case h writes 0x02, the two-byte character answers the question as one key other
  // than n, and the next pass writes 0x01 with r. The bytes are 3 + 2 + 4 = 9. In the first case n
  // ends the run after 4 bytes, and the "yf" with Enter behind it stays unread.
  const Case cases[] = {
      {"pipe: the key after Esc answers the question", "f\r\x1bnyf\r", false, 0, 0x03, 4},
      {"terminal: a UTF-8 key at the question", "f\rh" + e_acute + "f\rrn", true, 0, 0x01, 9},
      {"terminal: Up at the question", "f\rh\x1b[Af\rrn", true, 0, 0x01, 10},
      {"terminal: F10 at the question", "f\rh\x1b[21~f\rrn", true, 0, 0x01, 12},
      {"terminal: a UTF-8 key in the menu", "f\r" + e_acute + "rn", true, 0, 0x01, 6},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("f", "x");
    FileSystem files(dir.path().string());
    // Starting at 0x03 tells the outcomes apart: it stays 0x03 if Esc did nothing, and 0x01 shows
    // that an action replaces the whole word, since adding read-only would have kept hidden.
    ASSERT_TRUE(SetAttributeWord(files, "f", 0x03));
    ScreenFixture f(c.keys, dir.path().string(), c.terminal);
    RecordingRunner runner;
    EXPECT_EQ(RunIn(f, runner).code, c.code) << c.name;
    EXPECT_EQ(GetDosAttributes(files, "f"), c.attributes) << c.name;
    EXPECT_EQ(f.keys_consumed(), c.consumed) << c.name;
  }
}

// When the second pass keeps its menu, the one from the first is released. Each Esc closes only
// its own menu and uncovers that kept picture, so two in a row must show the same thing.
TEST(Filewright, EscInALaterPassBringsBackTheLastMenuLeftOpen) {
  ScratchDir dir;
  dir.Write("f", "x");
  // Hidden, then Read-only (both leave their menu), then Esc, then Esc again.
  ScreenFixture f(std::vector<std::string>{"f\rhyf\rryf\r", "\x1b", "yf\r", "\x1b", "n"}, dir.path().string());
  RecordingRunner runner;
  RunResult r = RunIn(f, runner);
  EXPECT_EQ(r.code, 0);
  const ScreenModel& m = f.model();
  ExpectFrame(m, kFrames[2]);
  EXPECT_EQ(HighlightedMenuRow(m), 11);  // Read-only, from the second pass
  EXPECT_EQ(ActionText(m), (std::vector<std::string>{"", "", "", ""}));
  // The word from the second pass; the two Esc passes did not alter it.
  EXPECT_EQ(GetDosAttributes(FileSystem(dir.path().string()), "f"), 0x01);
}

TEST(Filewright, ThreePassesInARow) {
  ScratchDir dir;
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) dir.Write(n, "data");
  // The question is answered with a capital N and then with Enter. Both go on to another file,
  // because only a small n ends the program.
  ScreenFixture f("a.txt\rsNb.txt\rh\rc.txt\rdn", dir.path().string());
  RecordingRunner runner;
  RunResult r = RunIn(f, runner);
  EXPECT_EQ(r.code, 0);
  FileSystem files(dir.path().string());
  // System sets three bits together: read-only 1, hidden 2 and system 4.
  EXPECT_EQ(GetDosAttributes(files, "a.txt"), 0x07);
  EXPECT_EQ(GetDosAttributes(files, "b.txt"), 0x02);
  std::unique_ptr<AttributeFile> c = OpenExistingFile(files, "c.txt");
  ASSERT_NE(c, nullptr);
  // The bits above the lowest nine of a DOS date count years from 1980, so 0 means 1980.
  EXPECT_EQ(c->Stamp()->date >> 9, 0);
  const ScreenModel& m = f.model();
  for (const Frame& frame : kFrames) ExpectFrame(m, frame);
  EXPECT_EQ(AreaText(m, 21, 4, 22, 34), (std::vector<std::string>{"c.txt", ""}));
  EXPECT_EQ(ActionText(m), (std::vector<std::string>{"Delete file date", "", "", ""}));
  EXPECT_EQ(HighlightedMenuRow(m), 16);
  EXPECT_TRUE(runner.calls.empty());
}

// Each attribute action on a file whose user.DOSATTRIB is a file server's
// blob changes only the blob's attribute word (and its text): the version and
// the other fields (creation time and the like) stay, byte for byte.
TEST(Filewright, AttributeActionsKeepAServerBlobsOtherFields) {
  using testing::ServerDosAttrib;
  const struct {
    char key;
    std::uint16_t word;
    std::string_view text;  // in the place of "0x27"
  } actions[] = {
      {'a', 0x20, "0x20"}, {'n', 0x00, "0x00"}, {'r', 0x01, "0x01"}, {'h', 0x02, "0x02"}, {'s', 0x07, "0x07"}};
  for (std::uint16_t version = 1; version <= 5; ++version) {
    const std::string_view text = version <= 3 ? "0x27" : "";
    for (const auto& a : actions) {
      SCOPED_TRACE("version " + std::to_string(version) + ", key " + a.key);
      ScratchDir dir;
      dir.Write("f", "x");
      if (!testing::WriteDosAttrib(dir / "f", ServerDosAttrib(text, version, 0x27))) {
        GTEST_SKIP() << "no user extended attributes here";
      }
      ScreenFixture f(std::string("f\r") + a.key + "n", dir.str());
      RecordingRunner runner;
      EXPECT_EQ(RunIn(f, runner).code, 0);
      EXPECT_EQ(testing::ReadDosAttrib(dir / "f"), ServerDosAttrib(text.empty() ? "" : a.text, version, a.word));
      EXPECT_EQ(GetDosAttributes(FileSystem(dir.str()), "f"), a.word);
    }
  }
}

TEST(Filewright, InfoOnAFileJustMadeSystem) {
  ScratchDir dir;
  dir.Write("f", "1234");
  ScreenFixture f("f\rsyf\rin", dir.path().string());
  RecordingRunner runner;
  RunIn(f, runner);
  std::vector<std::string> text = ActionText(f.model());
  // The number shows all three bits that System wrote, while the sentence below it names read-only
  // and hidden.
  EXPECT_EQ(text[2], "The attribute number of file ->0007");
  EXPECT_EQ(text[3], " This file is read-only & hidden");
}

TEST(Filewright, ShellRunsTheCommandInterpreterWithAnEmptyTail) {
  ScratchDir dir;
  dir.Write("f", "x");
  // Shell is reached with the cursor keys: "S" chooses System.
  ScreenFixture f("f\r\x1b[F\x1b[A\rn", dir.path().string());
  RecordingRunner runner;
  EXPECT_EQ(RunIn(f, runner).code, 0);
  EXPECT_EQ(runner.calls, (std::vector<RecordingRunner::Call>{{"c:\\command.com", ""}}));
  // The first row is empty because the Shell action ends a line before it writes its message,
  // unlike the other actions.
  EXPECT_EQ(ActionText(f.model()), (std::vector<std::string>{"", "Shell out to DOS", "", ""}));
  EXPECT_EQ(HighlightedMenuRow(f.model()), 15);
}

// Uses the real process runner, with SHELL pointing at a helper that records how it was started.
TEST(Filewright, ShellStartsTheUsersShellAndComesBack) {
  ScratchDir dir;
  dir.Write("f", "x");
  const std::string record = (dir / "record.txt").string();
  const std::string helper = std::string(KESTRYN_BIN_DIR) + "/kestryn_record_args";
  ASSERT_TRUE(std::filesystem::exists(helper)) << helper;
  ScreenFixture f("f\r\x1b[F\x1b[A\rn", dir.path().string());
  PosixProcessRunner runner(&f.handoff());
  {
    // Both variables have to be set before the run, since the shell is started during it; the
    // inner block limits them to that run.
    testing::EnvGuard shell("SHELL", helper);
    testing::EnvGuard record_to("KESTRYN_RECORD_FILE", record);
    EXPECT_EQ(RunIn(f, runner).code, 0);
  }
  std::ifstream in(record);
  std::stringstream got;
  got << in.rdbuf();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(got.str().rfind("argv0=" + helper + "\n", 0), 0u) << got.str();
  // An empty command tail must give the shell no argument at all, not one empty argument.
  EXPECT_EQ(got.str().find("arg="), std::string::npos);
  // The terminal is handed to the shell once and taken back once.
  EXPECT_EQ(f.handoff().releases, 1);
  EXPECT_EQ(f.handoff().reclaims, 1);
  EXPECT_EQ(ActionText(f.model())[1], "Shell out to DOS");
}

// A script of passes over one file: every action, Esc among them.
std::vector<std::string> Passes(int n) {
  // Nine choices repeated in turn. Esc comes both after the first kept menu and again later, so
  // menus are uncovered as well as covered.
  static const char* const kChoices[] = {"a", "\x1b", "n", "r", "h", "\x1b", "s", "i", "d"};
  std::vector<std::string> chunks;
  for (int i = 0; i < n; ++i) {
    chunks.push_back("f\r");
    chunks.push_back(kChoices[i % 9]);
    // The last pass answers n, so the script ends the program itself and the exit code is 0.
    chunks.push_back(i + 1 < n ? "y" : "n");
  }
  return chunks;
}

TEST(Filewright, ReleasingFinishedBoxesChangesNothingOnTheTerminal) {
  // Each run gets its own directory so that both start from the same file; Info and the attributes
  // would otherwise depend on the run before.
  ScratchDir lean_dir, full_dir;
  lean_dir.Write("f", "x");
  full_dir.Write("f", "x");
  ScreenFixture lean(Passes(30), lean_dir.path().string());
  ScreenFixture full(Passes(30), full_dir.path().string());
  RecordingRunner runner;
  RunResult a = RunIn(lean, runner);
  RunResult b = RunIn(full, runner, true);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(b.code, 0);
  EXPECT_TRUE(lean.model().SameCells(full.model()));
  EXPECT_TRUE(lean.terminal() == full.terminal()) << "the updates sent differ";
  // Shows that the two runs really differed in what they kept open; without it the comparisons
  // could pass with nothing released.
  EXPECT_LT(a.windows_open, b.windows_open);
}

TEST(Filewright, WindowCountStaysTheSameOverAThousandPasses) {
  ScratchDir dir;
  dir.Write("f", "x");
  RecordingRunner runner;
  // 18 and 999 are both multiples of nine, so both scripts end with d. The final screens can then
  // be compared cell for cell, although the second run starts from a file the first has changed.
  ScreenFixture ten(Passes(18), dir.path().string());
  ScreenFixture thousand(Passes(999), dir.path().string());
  RunResult a = RunIn(ten, runner);
  RunResult b = RunIn(thousand, runner);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(b.code, 0);
  EXPECT_EQ(a.windows_open, b.windows_open);
  EXPECT_LE(b.windows_open, 5);  // program, input, name, kept menu, action
  EXPECT_TRUE(ten.model().SameCells(thousand.model()));
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// Tab at the name: one match completes it, several are shown in the Action
// box at the second Tab while the name stays as typed, none changes nothing.
TEST(FilewrightNames, TabCompletesTheNameAndShowsTheChoicesInTheActionBox) {
  ScratchDir dir;
  for (const char* n : {"notes.doc", "letter.txt", "letters.txt"}) dir.Write(n, "x");
  struct Case {
    const char* name;
    std::string keys;  // the input ends after them: the screen as they leave it
    std::string input_row;
    std::vector<std::string> action;
  };
  const Case cases[] = {
      {"one match", "no\t", "Enter name of file ---> notes.doc", {}},
      {"several: their common start", "le\t", "Enter name of file ---> letter", {}},
      {"several: the choices at the second Tab",
       "le\t\t",
       "Enter name of file ---> letter",
       {"letter.txt   letters.txt", "", "", ""}},
      {"none", "x\t\t", "Enter name of file ---> x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFixture f(c.keys, dir.path().string(), /*terminal_mode=*/true);
    RecordingRunner runner;
    EXPECT_EQ(RunIn(f, runner).code, kExitInterrupted);
    const ScreenModel& m = f.model();
    EXPECT_EQ(Cells(m, 6, 4, c.input_row.size()), c.input_row);
    EXPECT_EQ(f.video().CursorRow(), 6);
    EXPECT_EQ(f.video().CursorCol(), 4 + static_cast<int>(c.input_row.size()));
    if (c.action.empty()) {
      EXPECT_EQ(m.at(18, 40).ch, ' ') << "no Action box";
    } else {
      ExpectFrame(m, kFrames[3]);
      EXPECT_EQ(ActionText(m), c.action);
    }
  }
}

// After the choices the name goes on in the input box, and the pass runs
// as ever.
TEST(FilewrightNames, ThePassGoesOnAfterTheChoices) {
  ScratchDir dir;
  for (const char* n : {"letter.txt", "letters.txt"}) dir.Write(n, "x");
  FileSystem files(dir.path().string());
  ScreenFixture f(std::vector<std::string>{"le\t\t", "s\t\r", "h", "n"}, dir.path().string(), true);
  RecordingRunner runner;
  EXPECT_EQ(RunIn(f, runner).code, 0);
  EXPECT_EQ(GetDosAttributes(files, "letters.txt"), dos_attr::kHidden);
  EXPECT_EQ(AreaText(f.model(), 21, 4, 21, 14), (std::vector<std::string>{"letters.txt"}));
  EXPECT_EQ(ActionText(f.model())[0], "Make a hidden file");
}

}  // namespace
}  // namespace kestryn
