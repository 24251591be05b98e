#include "converters/scrivo3.h"

#include <gtest/gtest.h>

#include "converters/source_templates.h"
#include "platform/testing/line_program_test.h"
#include "platform/testing/screen_fixture.h"

namespace kestryn {
namespace {

using namespace testing::frame;

// The title box on rows 0 to 5: 62 columns framed by stars, and on rows 1
// to 4 one text each at its column, blanks around it.
void ExpectTitleBox(const ScreenModel& m) {
  const std::string stars(62, '*');
  EXPECT_EQ(m.RowText(0), stars);
  EXPECT_EQ(m.RowText(5), stars);
  const struct {
    std::size_t column;
    std::string_view text;
  } lines[] = {{27, "SCRIVO"},
               {10, "Edwin K. Vorley's text - to - source code"},
               {18, "Converter version 3.1"},
               {11, "Enter choice of source code language below"}};
  for (int r = 1; r <= 4; ++r) {
    const auto& line = lines[r - 1];
    // Each row is rebuilt from 62 blanks with a star at both ends, and the text is laid over the
    // blanks at its column. For row 1, SCRIVO covers columns 27 to 32.
    std::string want(62, ' ');
    want.front() = want.back() = '*';
    want.replace(line.column, line.text.size(), line.text);
    EXPECT_EQ(m.RowText(r), want);
  }
}

class Scrivo3 : public testing::LineProgramTest {
 protected:
  // Runs scrivo3 over a key script; the model is left in screen_.
  int RunKeys(std::vector<std::string> keys) {
    // Every run gets a new fixture working in the test's directory, so nothing on the screen
    // carries over from an earlier run.
    fixture_ = std::make_unique<ScreenFixture>(std::move(keys), dir().string());
    return fixture_->Run(RunScrivo3);
  }
  // The model belongs to fixture_: call RunKeys first, and do not keep the reference across
  // another RunKeys, which destroys the old fixture.
  const ScreenModel& model() const { return fixture_->model(); }
  std::unique_ptr<ScreenFixture> fixture_;
};

TEST_F(Scrivo3, MenuAtRow11Column26OverTheTitleBox) {
  // The input ends while the menu waits: the program ends there (code 6),
  // with the menu still on the screen to look at.
  EXPECT_EQ(RunKeys({""}), 6);
  ExpectTitleBox(model());
  // "Language choice" is the longest field (15): W 17, frame columns 26..44.
  EXPECT_EQ(model().Row(11).substr(26, 19),
            std::string(1, char(kTL)) + char(kH) + "Language choice" + char(kH) + char(kTR));
  const char* items[] = {"Modula-2", "Pascal", "Lisp", "C", "QuickBasic", "GW Basic", "DOS batch file"};
  for (int k = 0; k < 7; ++k) {
    // The left frame, a blank and the item are padded to 18 characters, and the right frame makes
    // 19. "Modula-2" thus gets 8 blanks after it.
    std::string inner = std::string(1, char(kV)) + " " + items[k];
    inner.resize(18, ' ');
    EXPECT_EQ(model().Row(12 + k).substr(26, 19), inner + char(kV));
    // The 17 cells between the frames carry the attribute, blanks included: 0x70 on the first
    // item, where the menu starts, and 0x07 on the others.
    for (int c = 27; c <= 43; ++c) EXPECT_EQ(model().at(12 + k, c).attr, k == 0 ? 0x70 : 0x07);
  }
  // Seven items fill rows 12 to 18, which puts the bottom frame on row 19.
  EXPECT_EQ(model().Row(19).substr(26, 19), std::string(1, char(kBL)) + std::string(17, char(kH)) + char(kBR));
  EXPECT_EQ(model().RowText(20), "");
  // The terminal got the glyphs and the highlight.
  EXPECT_NE(fixture_->terminal().find("\u2554\u2550Language choice\u2550\u2557"), std::string::npos);
  EXPECT_NE(fixture_->terminal().find("\x1b[7m Modula-2"), std::string::npos);
}

TEST_F(Scrivo3, EscGivesInvalidChoiceOneEmptyLineUnderTheTitleBox) {
  // Down moves to Pascal first, so the test also shows that Esc drops an item that was already
  // highlighted.
  EXPECT_EQ(RunKeys({"\x1b[B", "\x1b", ""}), 0);
  ExpectTitleBox(model());
  EXPECT_EQ(model().RowText(6), "");
  EXPECT_EQ(model().RowText(7), "Invalid choice");
  for (int r = 8; r < 25; ++r) EXPECT_EQ(model().RowText(r), "") << "row " << r;
  // All 25 rows of 80 cells must dump as dots, so no highlight from the closed menu is left
  // behind.
  EXPECT_EQ(model().AttrDump(), [] {
    std::string s;
    for (int r = 0; r < 25; ++r) s += std::string(80, '.') + "\n";
    return s;
  }());
  // The title box leaves the cursor on row 6; the empty line, the message on row 7 and its line
  // end bring it to row 8, column 0.
  EXPECT_EQ(model().cursor_row(), 8);
  EXPECT_EQ(model().cursor_col(), 0);
}

TEST_F(Scrivo3, ChoicesGiveTheirLanguages) {
  struct Case {
    std::string_view what;
    std::string keys;
    Language language;
    std::string out_name;
    std::string first_line;
  };
  // A letter chooses at once in either case, without Enter, so the next character already belongs
  // to the file name. The arrows are sent in both forms terminals use, ESC [ B and ESC O B; two of
  // them move from item 1 to item 3.
  const Case cases[] = {
      {"Enter takes Modula-2", "\r", Language::kModula2, "o.MOD", "MODULE Work;\r\n"},
      {"Down then Enter is Pascal", "\x1b[B\r", Language::kPascal, "o.PAS", "PROGRAM Work (INPUT,OUTPUT);\r\n"},
      {"item 3 is LISP", "\x1bOB\x1bOB\r", Language::kLisp, "o.LSP", "(PRINT \"Hello\")\r\n"},
      {"item 4 is C", "\x1b[B\x1b[B\x1b[B\r", Language::kC, "o.C", "#include \"stdio.h\"\r\n"},
      {"L chooses Lisp", "l", Language::kLisp, "o.LSP", "(PRINT \"Hello\")\r\n"},
      {"Q is QuickBasic", "Q", Language::kQuickBasic, "o.BAS", "PRINT\"Hello\"\r\n"},
      {"q is QuickBasic too", "q", Language::kQuickBasic, "o.BAS", "PRINT\"Hello\"\r\n"},
      {"G is GW Basic", "G", Language::kGwBasic, "o.BAS", "   10  PRINT\"Hello\"\r\n"},
      {"D is the batch file", "d", Language::kBatch, "o.BAT", "@echo off\r\n"},
      {"End is the batch file", "\x1b[F\r", Language::kBatch, "o.BAT", "@echo off\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile("hello.doc", "Hello\r\n");
    // The output name "o." ends in a period and takes the language's extension, for example o.MOD.
    // ASSERT leaves the test at the first failed run, as the checks below need its file and
    // screen.
    ASSERT_EQ(RunKeys({c.keys + "hello.doc\ro.\r"}), 0) << c.what;
    EXPECT_EQ(ReadFile(c.out_name).substr(0, c.first_line.size()), c.first_line) << c.what;
    // The language's box starts at the top of an empty screen.
    const SourceTemplate& tpl = TemplateFor(c.language);
    // r runs on through the box, the two prompt lines and the rest of the screen, so boxes of
    // different heights need no row numbers of their own.
    int r = 0;
    for (std::string_view row : tpl.box_rows) EXPECT_EQ(model().RowText(r++), row) << c.what;
    EXPECT_EQ(model().RowText(r++), "[DOC]->in> hello.doc") << c.what;
    // The screen keeps the name as typed; the extension shows up only in the file's name.
    EXPECT_EQ(model().RowText(r++), std::string(tpl.output_prompt) + "out> o.") << c.what;
    for (; r < 25; ++r) EXPECT_EQ(model().RowText(r), "") << c.what << " row " << r;
    EXPECT_EQ(model().AttrDump().find('#'), std::string::npos) << c.what;
    // Several cases write o.BAS, and Q and q even expect the same first line, so a file left over
    // could hide a run that wrote nothing.
    std::filesystem::remove(dir() / c.out_name);
  }
}

// Ctrl-C ends the run both after a move in the menu and as the first key, even with an Enter
// waiting behind it.
TEST_F(Scrivo3, CtrlCInTheMenuEndsWith6) {
  EXPECT_EQ(RunKeys({"\x1b[B\x03"}), 6);
  EXPECT_EQ(RunKeys({"\x03\r"}), 6);
}

// Tab at "in> " at a terminal: the choices go under the prompt on the
// screen, then the prompt line again, and the name completes.
TEST_F(Scrivo3, TabCompletesTheNamesAtATerminal) {
  WriteFile("hello.doc", "Hello\r\n");
  WriteFile("help.doc", "Help\r\n");
  fixture_ = std::make_unique<ScreenFixture>(std::vector<std::string>{"d", "h\t\t", "lo\t\r", "o.\r"}, dir().string(),
                                             /*terminal_mode=*/true);
  ASSERT_EQ(fixture_->Run(RunScrivo3), 0);
  EXPECT_EQ(ReadFile("o.BAT").substr(0, 10), "@echo off\r");
  int r = static_cast<int>(TemplateFor(Language::kBatch).box_rows.size());
  EXPECT_EQ(model().RowText(r++), "[DOC]->in> hel");
  EXPECT_EQ(model().RowText(r++), "hello.doc  help.doc");
  EXPECT_EQ(model().RowText(r++), "[DOC]->in> hello.doc");
  EXPECT_EQ(model().RowText(r++), std::string(TemplateFor(Language::kBatch).output_prompt) + "out> o.");
}

}  // namespace
}  // namespace kestryn
