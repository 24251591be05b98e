// Tab in the name entries at a terminal: InOut's entries (the converters'
// "in> "/"out> ", the word prompts) and LineInput's lines.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/console/in_out.h"
#include "platform/console/line_input.h"
#include "platform/posix/file_system.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

// letter.txt, letters/, notes.doc, my file.txt, tool (a program) and a name
// with an Escape in it.
class NameFolder {
 public:
  // The names fit the prefixes the cases type: "le" fits letter.txt and letters/, which share
  // "letter", while "no", "my" and "od" fit one entry each. Another name added here can change
  // what those cases complete to or list.
  NameFolder() {
    for (const char* name : {"letter.txt", "notes.doc", "my file.txt", "odd\x1b[2Jname"}) dir_.Write(name, "x");
    dir_.Write("tool", "#!/bin/sh\n");
    // The execute bits make this the one file a program entry completes to; notes.doc is not
    // offered there, so "n" finds nothing.
    chmod((dir_ / "tool").c_str(), 0755);
    std::filesystem::create_directory(dir_ / "letters");
  }
  std::string path() const { return dir_.str(); }

 private:
  testing::ScratchDir dir_;
};

// n is the limit handed to the read. text is what the caller gets and shown what the screen gets:
// they differ where a control is drawn as a glyph or the choices are listed.
struct InOutCase {
  const char* name;
  bool word;  // ReadWord, else ReadLine
  bool terminal;
  NameKind kind;
  std::size_t n;
  std::string keys;
  std::string text;
  std::string shown;  // after "in> "
};
// googletest finds this by argument-dependent lookup and prints the case's name when a test fails,
// instead of the struct's bytes.
void PrintTo(const InOutCase& c, std::ostream* os) { *os << c.name; }

class InOutNames : public ::testing::TestWithParam<InOutCase> {};

TEST_P(InOutNames, TabCompletesAtATerminal) {
  const InOutCase& c = GetParam();
  NameFolder folder;
  testing::LineConsole con(c.keys, folder.path(), c.terminal);
  // Written through the same InOut that reads the entry: the prompt is not passed in names, yet
  // the cases that list choices expect "in> " again in front of the entry.
  con.io().WriteString("in> ");
  std::string text;
  // With no function given for the choices, a second Tab lists them below the entry.
  const NameEntry names{c.kind, {}};
  if (c.word)
    con.io().ReadWord(text, c.n, names);
  else
    con.io().ReadLine(text, c.n, names);
  EXPECT_EQ(text, c.text);
  // Nothing follows the entry: the Enter that ends it writes no line end here, unlike the echo of
  // LineInput's lines below.
  EXPECT_EQ(con.output(), "in> " + c.shown);
}

constexpr auto kFiles = NameKind::kFiles;
constexpr std::size_t kPath = kLongestTypedName;
// With "le\t\t\r" the first Tab adds the shared "tter", and the second lists both names and shows
// prompt and entry again; an x typed between them makes "letterx", which fits nothing. Under the
// limit 5, "notes.doc" with its 9 characters does not fit, so "no" stays as it is rather than
// growing to "notes". In a word entry the blank and Tab before the first letter are skipped, and
// from a pipe a Tab ends the word.
INSTANTIATE_TEST_SUITE_P(
    Cases, InOutNames,
    ::testing::Values(
        InOutCase{"LineOneMatch", false, true, kFiles, kPath, "no\t\r", "notes.doc", "notes.doc"},
        InOutCase{"LineOneFolderGetsItsSlash", false, true, kFiles, kPath, "letters\t\r", "letters/", "letters/"},
        InOutCase{"LineSeveralShareTheirStart", false, true, kFiles, kPath, "le\t\r", "letter", "letter"},
        InOutCase{"LineSecondTabShowsTheChoicesAndTheLineAgain", false, true, kFiles, kPath, "le\t\t\r", "letter",
                  "letter\r\nletter.txt  letters/\r\nin> letter"},
        InOutCase{"LineSecondTabAfterAnotherKeyShowsNothing", false, true, kFiles, kPath, "le\tx\t\r", "letterx",
                  "letterx"},
        InOutCase{"LineNoMatch", false, true, kFiles, kPath, "x\t\t\r", "x", "x"},
        InOutCase{"LineInAFolder", false, true, kFiles, kPath, "./letters/../no\t\r", "./letters/../notes.doc",
                  "./letters/../notes.doc"},
        InOutCase{"LineAFromAPipeTabIsACharacter", false, false, kFiles, kPath, "no\t\r", "no\t", "no\t"},
        InOutCase{"LineANameThatWouldPassTheLimitIsNotBegun", false, true, kFiles, 5, "no\t\r", "no", "no"},
        InOutCase{"LineAControlInANameIsShownAsItsGlyph", false, true, kFiles, kPath, "od\t\r", "odd\x1b[2Jname",
                  "odd\u2190[2Jname"},
        InOutCase{"LineABlankInANameIsKept", false, true, kFiles, kPath, "my\t\r", "my file.txt", "my file.txt"},
        InOutCase{"WordOneMatch", true, true, kFiles, kPath, "no\t\r", "notes.doc", "notes.doc"},
        InOutCase{"WordTabBeginsTheWord", true, true, kFiles, kPath, " \tn\t\r", "notes.doc", "notes.doc"},
        InOutCase{"WordSeveralThenTheChoices", true, true, kFiles, kPath, "le\t\t\r", "letter",
                  "letter\r\nletter.txt  letters/\r\nin> letter"},
        InOutCase{"WordNoMatch", true, true, kFiles, kPath, "x\t\t\r", "x", "x"},
        InOutCase{"WordFromAPipeATabEndsIt", true, false, kFiles, kPath, "no\tx", "no", "no"},
        InOutCase{"WordProgramsOnlyAProgram", true, true, NameKind::kPrograms, kPath, "t\t\r", "tool", "tool"},
        InOutCase{"WordProgramsFoldersLeadOn", true, true, NameKind::kPrograms, kPath, "l\t\r", "letters/", "letters/"},
        InOutCase{"WordProgramsNoMatch", true, true, NameKind::kPrograms, kPath, "n\t\r", "n", "n"}),
    [](const auto& p) { return std::string(p.param.name); });

// A screen program shows the choices in a place of its own: nothing of them
// reaches the entry's line.
TEST(InOutNames, AProgramMayShowTheChoicesItself) {
  NameFolder folder;
  testing::LineConsole con("le\t\t\r", folder.path(), true);
  std::vector<std::string> shown;
  // The choices come as a span, a view that owns nothing, so they are copied to be compared after
  // the read.
  const NameEntry names{NameKind::kFiles,
                        [&](std::span<const std::string> choices) { shown.assign(choices.begin(), choices.end()); }};
  std::string text;
  con.io().ReadWord(text, kLongestTypedName, names);
  EXPECT_EQ(text, "letter");
  // The first Tab's completion alone; the second Tab's choices went to the function.
  EXPECT_EQ(con.output(), "letter");
  EXPECT_EQ(shown, (std::vector<std::string>{"letter.txt", "letters/"}));
}

struct LineCase {
  const char* name;
  bool terminal;
  bool quotes;
  std::string keys;
  std::string text;
  std::string echo;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineInputNames : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineInputNames, TabCompletesTheLastWordAtATerminal) {
  const LineCase& c = GetParam();
  NameFolder folder;
  FileSystem files(folder.path());
  ScriptedBytes source(c.keys);
  StringSink echo;
  TestLineInput input(source, c.terminal, true, &echo);
  // The prompt is handed over because the line input does not write it at the start: the echo
  // holds "name -->" only where the line is shown again under the choices.
  const LineCompletion names{.files = &files, .prompt = "name -->", .quotes = c.quotes};
  EXPECT_EQ(input.ReadLine(LineInput::Ends::kLineFeed, names).text, c.text);
  EXPECT_EQ(echo.text(), c.echo);
}

// Unquoted, "my" stays as typed, since the one name it fits has a blank, which would end the word;
// after an open quote the whole name is filled in, and no closing quote is added. In "tool no"
// only the part after the blank is completed.
INSTANTIATE_TEST_SUITE_P(Cases, LineInputNames,
                         ::testing::Values(LineCase{"OneMatch", true, false, "no\t\n", "notes.doc", "notes.doc\r\n"},
                                           LineCase{"SeveralThenTheChoices", true, false, "le\t\t\n", "letter",
                                                    "letter\r\nletter.txt  letters/\r\nname -->letter\r\n"},
                                           LineCase{"NoMatch", true, false, "x\t\t\n", "x", "x\r\n"},
                                           LineCase{"TheLastWord", true, false, "tool no\t\n", "tool notes.doc",
                                                    "tool notes.doc\r\n"},
                                           LineCase{"ABlankEndsTheCompletion", true, false, "my\t\n", "my", "my\r\n"},
                                           LineCase{"InQuotesABlankIsPartOfTheName", true, true, " \"my\t\n",
                                                    " \"my file.txt", " \"my file.txt\r\n"},
                                           LineCase{"AControlInANameIsShownAsItsGlyph", true, false, "od\t\n",
                                                    "odd\x1b[2Jname", "odd\u2190[2Jname\r\n"},
                                           LineCase{"FromAPipeATabIsACharacter", false, false, "no\t\n", "no\t", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LineInputNames, WithoutCompletionATabIsABlank) {
  ScriptedBytes source("a\tb\n");
  StringSink echo;
  TestLineInput input(source, true, true, &echo);
  // No LineCompletion is given, so the Tab is edited like other typed controls and enters one
  // blank.
  EXPECT_EQ(input.ReadLine(LineInput::Ends::kLineFeed).text, "a b");
  EXPECT_EQ(echo.text(), "a b\r\n");
}

}  // namespace
}  // namespace kestryn
