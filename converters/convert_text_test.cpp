#include "converters/convert_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "converters/testing/source_readers.h"
#include "platform/testing/line_program_test.h"

namespace kestryn {
namespace {

using testing::LineProgramTest;

const std::string kCrLf = "\r\n";

// Each call of Convert reuses the same two file names, so a result must be copied before the next
// call; returning the text by value does that.
class ConvertTextFiles : public LineProgramTest {
 protected:
  // Converts input.txt with one template and gives the generated file.
  std::string Convert(Language language, const std::string& text, int* code = nullptr) {
    WriteFile("input.txt", text);
    // The answers end in CR LF here and in a lone CR in other tests. Either way it is one answer:
    // the LF leaves no trace on the screen that EveryLanguage compares.
    int c = Run("input.txt\r\noutput.src\r\n",
                [&](InOut& io) { return ExitCodeFor(ConvertText(io, TemplateFor(language))); });
    // The output is returned even when the code reports a failure, which lets a test look at a
    // file that stopped part of the way.
    if (code) *code = c;
    return ReadFile("output.src");
  }
};

struct LanguageCase {
  Language language;
  const char* name;
  // Only the part that comes from the template, such as "[MOD]->"; the "out> " after it is added
  // in the test.
  std::string prompt;
  std::string expected;  // the output for "Hello" and "World"
};
// Lets GoogleTest show a failing case by its name rather than as a dump of the structure.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class EveryLanguage : public ConvertTextFiles, public ::testing::WithParamInterface<LanguageCase> {};

// The screen is compared whole, so a successful conversion may show the box, the two prompts and
// the typed names, and nothing more.
TEST_P(EveryLanguage, WritesHeaderLinesTrailerAndPromptsExactly) {
  const LanguageCase& c = GetParam();
  // This call has to come first, since screen() below tells of the run it makes.
  EXPECT_EQ(Convert(c.language, "Hello\r\nWorld\r\n"), c.expected);
  std::string box;
  for (std::string_view row : TemplateFor(c.language).box_rows) box += std::string(row) + kCrLf;
  EXPECT_EQ(screen(), box + "[DOC]->in> input.txt\r\n" + c.prompt + "out> output.src\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Templates, EveryLanguage,
    ::testing::Values(
        LanguageCase{Language::kModula2, "Modula2", "[MOD]->",
                     "MODULE Work;\r\nFROM InOut IMPORT WriteString, WriteLn;\r\nBEGIN\r\n"
                     "WriteString(\"Hello\");\r\nWriteLn;\r\nWriteString(\"World\");\r\nWriteLn;\r\n"
                     "WriteLn;\r\nEND Work.\r\n"},
        LanguageCase{Language::kPascal, "Pascal", "[PAS]->",
                     "PROGRAM Work (INPUT,OUTPUT);\r\nBEGIN\r\nWRITELN('Hello');\r\n\r\n"
                     "WRITELN('World');\r\n\r\nEND.\r\n"},
        LanguageCase{Language::kC, "C", "[C]->",
                     "#include \"stdio.h\"\r\nint main()\r\n{\r\nprintf(\"Hello\\n\");\r\n"
                     "printf(\"World\\n\");\r\n\r\nreturn 0;\r\n}\r\n"},
        LanguageCase{Language::kLisp, "Lisp", "[LSP]->", "(PRINT \"Hello\")\r\n(PRINT \"World\")\r\n"},
        LanguageCase{Language::kQuickBasic, "QuickBasic", "[BAS]->", "PRINT\"Hello\"\r\nPRINT\"World\"\r\n"},
        LanguageCase{Language::kGwBasic, "GwBasic", "[BAS]->", "   10  PRINT\"Hello\"\r\n   20  PRINT\"World\"\r\n"},
        LanguageCase{Language::kBatch, "Batch", "[BAT]->", "@echo off\r\necho Hello\r\necho World\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SourceTemplates, BoxesAreFramedRowsOf54WithTheSharedRows) {
  for (Language l : {Language::kModula2, Language::kPascal, Language::kC, Language::kLisp, Language::kQuickBasic,
                     Language::kGwBasic, Language::kBatch}) {
    auto rows = TemplateFor(l).box_rows;
    // Asserted before the fixed indexes below, which reach row 4 and need a box of at least five
    // rows.
    ASSERT_TRUE(rows.size() == 8 || rows.size() == 11);
    for (std::string_view r : rows) {
      EXPECT_EQ(r.size(), kBoxWidth) << r;
      EXPECT_EQ(r.front(), '*');
      EXPECT_EQ(r.back(), '*');
    }
    EXPECT_EQ(rows[2], "* converter version 1.0                              *");
    EXPECT_EQ(rows[3].substr(0, 2), "* ");
    // The text of this row differs by language, so the test asks only that it starts right after
    // the frame and one blank.
    EXPECT_NE(rows[3][2], ' ');
    EXPECT_EQ(rows[4], "* This program takes a text file & converts to a     *");
    EXPECT_EQ(rows.back(), std::string(54, '*'));
    EXPECT_NE(rows[0].find("SCRIVO-"), std::string_view::npos);
  }
  // 30 asterisks, the 8 characters of the name and 16 asterisks make 54.
  EXPECT_EQ(TemplateFor(Language::kC).box_rows[0], std::string(30, '*') + "SCRIVO-C" + std::string(16, '*'));
}

struct EdgeCase {
  const char* name;
  Language language;
  // A std::string, so that it can hold a NUL. Where a hex escape comes before a letter from a to
  // f, the literal is split in two, because the escape would otherwise take that letter as another
  // digit.
  std::string input;
  std::string expected;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class Edges : public ConvertTextFiles, public ::testing::WithParamInterface<EdgeCase> {};

// CR, LF, CR LF and byte 30 each end one line, and byte 26 ends the text. CR LF counts once, but
// LF CR counts twice and leaves an empty line between.
TEST_P(Edges, ConvertsAsTheDosTextRulesSay) {
  EXPECT_EQ(Convert(GetParam().language, GetParam().input), GetParam().expected);
}

std::string Line(char c, std::size_t n) { return std::string(n, c); }

INSTANTIATE_TEST_SUITE_P(
    Text, Edges,
    ::testing::Values(
        EdgeCase{"EmptyModula2", Language::kModula2, "",
                 "MODULE Work;\r\nFROM InOut IMPORT WriteString, WriteLn;\r\nBEGIN\r\nWriteLn;\r\nEND Work.\r\n"},
        EdgeCase{"EmptyLisp", Language::kLisp, "", ""}, EdgeCase{"EmptyGwBasic", Language::kGwBasic, "", ""},
        EdgeCase{"EmptyLineInPascal", Language::kPascal, "a\r\n\r\nb\r\n",
                 "PROGRAM Work (INPUT,OUTPUT);\r\nBEGIN\r\nWRITELN('a');\r\n\r\nWRITELN('');\r\n\r\n"
                 "WRITELN('b');\r\n\r\nEND.\r\n"},
        EdgeCase{"LastLineWithoutLineEndIsConverted", Language::kQuickBasic, "one\r\ntwo",
                 "PRINT\"one\"\r\nPRINT\"two\"\r\n"},
        EdgeCase{"LoneCrAndByte30EndLines", Language::kQuickBasic,
                 "a\rb\x1e"
                 "c\r\n",
                 "PRINT\"a\"\r\nPRINT\"b\"\r\nPRINT\"c\"\r\n"},
        EdgeCase{"Byte26EndsTheTextAfterItsLastLine", Language::kQuickBasic, "a\r\nb\x1a\r\nc\r\n",
                 "PRINT\"a\"\r\nPRINT\"b\"\r\n"},
        EdgeCase{"Byte26RightAfterALineEnd", Language::kQuickBasic,
                 "a\n\x1a"
                 "b\n",
                 "PRINT\"a\"\r\n"},
        EdgeCase{"LastLineOf179WithoutLineEnd", Language::kQuickBasic, Line('x', 179),
                 "PRINT\"" + Line('x', 179) + "\"\r\n"},
        // A longer line goes on one printed line: PRINT ...; then the rest.
        EdgeCase{"LastLineOf180WithoutLineEnd", Language::kQuickBasic, Line('x', 179) + "y",
                 "PRINT\"" + Line('x', 179) + "\";\r\nPRINT\"y\"\r\n"},
        EdgeCase{"NulGoesThroughChr", Language::kQuickBasic, std::string("ab\0cd\r\nef\r\n", 11),
                 "PRINT\"ab\"CHR$(0)\"cd\"\r\nPRINT\"ef\"\r\n"},
        EdgeCase{"LfEndsALine", Language::kQuickBasic, "a\nb\nc\r\n", "PRINT\"a\"\r\nPRINT\"b\"\r\nPRINT\"c\"\r\n"},
        EdgeCase{"LfCrIsTwoLineEnds", Language::kQuickBasic, "a\n\rb\n", "PRINT\"a\"\r\nPRINT\"\"\r\nPRINT\"b\"\r\n"},
        EdgeCase{"CrLfLfIsTwoLineEnds", Language::kQuickBasic, "a\r\n\nb\r\n",
                 "PRINT\"a\"\r\nPRINT\"\"\r\nPRINT\"b\"\r\n"},
        EdgeCase{"Line179IsWhole", Language::kQuickBasic, Line('x', 179) + "\r\n",
                 "PRINT\"" + Line('x', 179) + "\"\r\n"},
        EdgeCase{"Line180GoesOnOnePrintedLine", Language::kQuickBasic, Line('x', 179) + "y\r\n",
                 "PRINT\"" + Line('x', 179) + "\";\r\nPRINT\"y\"\r\n"},
        EdgeCase{"ALispLineIsOneStringOfAnyLength", Language::kLisp,
                 Line('a', 179) + Line('b', 179) + Line('c', 142) + "\r\n",
                 "(PRINT \"" + Line('a', 179) + Line('b', 179) + Line('c', 142) + "\")\r\n"},
        EdgeCase{"ACPrintfGoesOnWithoutItsLineEnd", Language::kC, Line('a', 179) + "bc\r\n",
                 "#include \"stdio.h\"\r\nint main()\r\n{\r\nprintf(\"" + Line('a', 179) +
                     "\");\r\nprintf(\"bc\\n\");\r\n\r\nreturn 0;\r\n}\r\n"},
        EdgeCase{"APascalWriteGoesBeforeItsWriteln", Language::kPascal, Line('a', 180) + "\r\n",
                 "PROGRAM Work (INPUT,OUTPUT);\r\nBEGIN\r\nWRITE('" + Line('a', 179) +
                     "');\r\nWRITELN('a');\r\n\r\nEND.\r\n"},
        EdgeCase{"AModula2LineIsWrittenInPiecesBeforeItsWriteLn", Language::kModula2, Line('a', 180) + "\r\n",
                 "MODULE Work;\r\nFROM InOut IMPORT WriteString, WriteLn;\r\nBEGIN\r\nWriteString(\"" + Line('a', 179) +
                     "\");\r\nWriteString(\"a\");\r\nWriteLn;\r\nWriteLn;\r\nEND Work.\r\n"},
        // Pieces are cut before a UTF-8 character, never inside one.
        EdgeCase{"APieceEndsBeforeAUtf8Character", Language::kQuickBasic, Line('x', 178) + "\xc3\xa9z\r\n",
                 "PRINT\"" + Line('x', 178) + "\";\r\nPRINT\"\xc3\xa9z\"\r\n"},
        EdgeCase{"GwBasicNumbersEveryPiece", Language::kGwBasic, Line('x', 180) + "\r\nz\r\n",
                 "   10  PRINT\"" + Line('x', 179) + "\";\r\n   20  PRINT\"x\"\r\n   30  PRINT\"z\"\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each text file converts, in every language, byte for byte as the file
// holding the same lines with CR LF line ends.
using testing::kTextFiles;
using testing::TextFileCase;

// The cases come from the shared table kTextFiles, so a line-end form added there is tested here
// in all seven languages.
class EveryLanguageEveryLineEnd : public ConvertTextFiles, public ::testing::WithParamInterface<TextFileCase> {};

TEST_P(EveryLanguageEveryLineEnd, ConvertsAsTheCrLfFile) {
  for (Language l : {Language::kModula2, Language::kPascal, Language::kC, Language::kLisp, Language::kQuickBasic,
                     Language::kGwBasic, Language::kBatch}) {
    // The CR LF form is converted by the same code and serves as the model, so this test compares
    // two runs and leaves the exact text to the tests above.
    const std::string expected = Convert(l, std::string(GetParam().crlf));
    EXPECT_EQ(Convert(l, std::string(GetParam().text)), expected) << TemplateFor(l).output_extension;
  }
}

TEST_F(ConvertTextFiles, LinesOfALinuxFileAllReachTheSource) {
  EXPECT_EQ(Convert(Language::kC, "Hello world\nSecond line\n"),
            "#include \"stdio.h\"\r\nint main()\r\n{\r\nprintf(\"Hello world\\n\");\r\n"
            "printf(\"Second line\\n\");\r\n\r\nreturn 0;\r\n}\r\n");
  EXPECT_EQ(Convert(Language::kQuickBasic, "\n"), "PRINT\"\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, EveryLanguageEveryLineEnd, ::testing::ValuesIn(kTextFiles),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConvertTextFiles, GwBasicNumbersByTensRightAlignedInFiveColumns) {
  std::string text;
  // The thousandth line gets number 10000, the first to fill all five columns.
  for (int i = 0; i < 1000; ++i) text += "L\r\n";
  std::string out = Convert(Language::kGwBasic, text);
  // A generated line has 17 characters: 5 for the number, 2 blanks, 8 for the statement and CR LF.
  // Two whole lines and 12 characters of the third make 46.
  EXPECT_EQ(out.substr(0, 46), "   10  PRINT\"L\"\r\n   20  PRINT\"L\"\r\n   30  PRINT");
  // The last 17 characters are one whole line, here without leading blanks.
  EXPECT_EQ(out.substr(out.size() - 17), "10000  PRINT\"L\"\r\n");
}

TEST_F(ConvertTextFiles, GwBasicStopsBeforeANumberPast65529) {
  std::string text;
  // 6600 lines would need numbers up to 66000. After 65520 the next would be 65530, which is past
  // the limit, so Emit refuses it.
  for (int i = 0; i < 6600; ++i) text += "L\r\n";
  int code = 0;
  // The code is asked for here because the output alone does not tell a stopped conversion from a
  // finished one.
  std::string out = Convert(Language::kGwBasic, text, &code);
  EXPECT_EQ(code, kExitFailure);
  // 6552 lines, 10 to 65520, then nothing: no wrapped, duplicate numbers.
  EXPECT_EQ(out.size(), 6552u * 17u);
  EXPECT_EQ(out.substr(out.size() - 17), "65520  PRINT\"L\"\r\n");
  // The user must be told as well: the message on the screen names the limit.
  EXPECT_NE(screen().find("65529"), std::string::npos);
  // The message ends its own line, so whatever is written next starts on a fresh one.
  EXPECT_EQ(screen().substr(screen().size() - 2), kCrLf);
}

// One whole dialogue on real files: what is in the folder before, the keys,
// and what the screen, the exit code and the files say after.
struct DialogueCase {
  const char* name;
  // Chooses the template, and with it the output prompt and the extension a name ending in a
  // period takes.
  Language language;
  std::vector<std::pair<std::string, std::string>> files;  // written first
  // A plain function pointer, so the lambdas given here cannot capture; they get the folder as
  // their argument.
  void (*prepare)(const std::filesystem::path& dir);       // more set-up, or null
  // All keys of the dialogue in one string, with CR for Enter, Esc as \x1b and Ctrl-Z as \x1a.
  std::string keys;
  int code;
  // Searched for anywhere on the screen, so the box above it need not be repeated in each case.
  std::string shown;                                       // a part of the screen
  // Lists inputs as well as outputs, which is how a case shows that a refused file kept its text.
  std::vector<std::pair<std::string, std::string>> after;  // files and their whole text after
  // For files whose presence is enough and whose text is left unchecked.
  std::vector<std::string> exist;                          // files that must be there after
};
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class Dialogues : public ConvertTextFiles, public ::testing::WithParamInterface<DialogueCase> {};

// One body plays every dialogue; the cases differ only in their data.
TEST_P(Dialogues, ScreenCodeAndFiles) {
  const DialogueCase& c = GetParam();
  // The files are written before prepare runs, because prepare may link to them or make them
  // read-only.
  for (const auto& [name, text] : c.files) WriteFile(name, text);
  if (c.prepare) c.prepare(dir());
  const int code = Run(c.keys, [&](InOut& io) { return ExitCodeFor(ConvertText(io, TemplateFor(c.language))); });
  EXPECT_EQ(code, c.code);
  // The whole screen is printed on failure, since the part searched for does not show what came
  // instead.
  EXPECT_NE(screen().find(c.shown), std::string::npos) << screen();
  for (const auto& [name, text] : c.after) EXPECT_EQ(ReadFile(name), text) << name;
  for (const std::string& name : c.exist) EXPECT_TRUE(Exists(name)) << name;
}

namespace fs = std::filesystem;

INSTANTIATE_TEST_SUITE_P(
    ConvertText, Dialogues,
    ::testing::Values(
        DialogueCase{
            "PeriodAtTheEndTakesTheDefaultExtension",
            Language::kC,
            {{"letter.DOC", "hi\r\n"}},
            nullptr,
            "letter.\r\nout.\r\n",
            0,
            "[DOC]->in> letter.\r\n[C]->out> out.\r\n",
            {{"out.C", "#include \"stdio.h\"\r\nint main()\r\n{\r\nprintf(\"hi\\n\");\r\n\r\nreturn 0;\r\n}\r\n"}},
            {}},
        DialogueCase{"PeriodAtTheEndFindsALowerCaseExtensionToo",
                     Language::kQuickBasic,
                     {{"letter.doc", "hi\r\n"}},
                     nullptr,
                     "letter.\rout.bas\r",
                     0,
                     "[DOC]->in> letter.\r\n[BAS]->out> out.bas\r\n",
                     {{"out.bas", "PRINT\"hi\"\r\n"}},
                     {}},
        // Even a user the system lets write anything (root) does not
        // create over a file made read-only.
        DialogueCase{"AReadOnlyFileIsNotCreatedOver",
                     Language::kQuickBasic,
                     {{"a.txt", "x\r\n"}, {"keep.bas", "precious\r\n"}},
                     [](const fs::path& dir) {
                       fs::permissions(dir / "keep.bas",
                                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                     },
                     "a.txt\rkeep.bas\rother.bas\r",
                     0,
                     "[BAS]->out> keep.bas\r\nout> other.bas\r\n",
                     {{"keep.bas", "precious\r\n"}, {"other.bas", "PRINT\"x\"\r\n"}},
                     {}},
        DialogueCase{"MissingInputAndDirectoriesAreNotFoundAndAskedAgain",
                     Language::kQuickBasic,
                     {{"real.txt", "x\r\n"}},
                     [](const fs::path& dir) { fs::create_directory(dir / "folder"); },
                     "nosuch\rfolder\rreal.txt\rout.bas\r",
                     0,
                     "[DOC]->in> nosuch not found\r\nin> folder is a directory\r\nin> real.txt\r\n[BAS]->out> "
                     "out.bas\r\n",
                     {{"out.bas", "PRINT\"x\"\r\n"}},
                     {}},
        DialogueCase{"TheInputFileIsNeverTheOutputFile",
                     Language::kQuickBasic,
                     {{"a.txt", "keep me\r\n"}},
                     [](const fs::path& dir) { fs::create_hard_link(dir / "a.txt", dir / "link.txt"); },
                     "a.txt\ra.txt\r./link.txt\rb.bas\r",
                     0,
                     "[BAS]->out> a.txt\r\nout> ./link.txt\r\nout> b.bas\r\n",
                     {{"a.txt", "keep me\r\n"}, {"b.bas", "PRINT\"keep me\"\r\n"}},
                     {}},
        // The dialogue reads regular files and the terminal: a FIFO (which
        // would hold the open where no key reaches the program), a device
        // and a /proc file are refused at once, and the dialogue goes on.
        DialogueCase{"AFifoADeviceOrAProcFileIsRefusedAtOnce",
                     Language::kQuickBasic,
                     {{"real.txt", "x\n"}},
                     [](const fs::path& dir) {
                       ASSERT_EQ(std::system(("mkfifo '" + (dir / "fifo").string() + "'").c_str()), 0);
                     },
                     "fifo\r/dev/zero\r/proc/self/status\rreal.txt\rfifo\rout.bas\r",
                     0,
                     "[DOC]->in> fifo not a regular file\r\nin> /dev/zero not a regular file\r\nin> "
                     "/proc/self/status not a regular file\r\nin> real.txt\r\n[BAS]->out> fifo\r\nout> "
                     "out.bas\r\n",
                     {{"out.bas", "PRINT\"x\"\r\n"}},
                     {}},
        DialogueCase{
            "UncreatableOutputIsAskedAgainWithoutAMessage",
            Language::kC,
            {{"a.txt", "x\r\n"}},
            nullptr,
            "a.txt\rno/such/dir/x.c\rok.c\r",
            0,
            "[C]->out> no/such/dir/x.c\r\nout> ok.c\r\n",
            {{"ok.c", "#include \"stdio.h\"\r\nint main()\r\n{\r\nprintf(\"x\\n\");\r\n\r\nreturn 0;\r\n}\r\n"}},
            {}},
        DialogueCase{"AFullDeviceIsReportedAndFails",
                     Language::kC,
                     {{"a.txt", "x\r\n"}},
                     nullptr,
                     "a.txt\r/dev/full\r",
                     kExitFailure,
                     "[C]->out> /dev/full\r\nCould not write /dev/full: No space left on device\r\n",
                     {},
                     {}},
        DialogueCase{"EscAtTheInputPromptReadsTheKeyboardUntilCtrlZ",
                     Language::kQuickBasic,
                     {},
                     nullptr,
                     "\x1bout.bas\rtyped\rline\r\x1a",
                     0,
                     "[DOC]->in> \r\n[BAS]->out> out.bas\r\n",
                     {{"out.bas", "PRINT\"typed\"\r\nPRINT\"line\"\r\n"}},
                     {}},
        DialogueCase{"EscAtTheOutputPromptWritesTheSourceOnTheScreen",
                     Language::kBatch,
                     {{"a.txt", "x\r\n"}},
                     nullptr,
                     "a.txt\r\x1b",
                     0,
                     "[BAT]->out> \r\n@echo off\r\necho x\r\n",
                     {},
                     {}},
        // Backspace takes one character, Delete the whole entry.
        DialogueCase{"EditingKeysAtAPrompt",
                     Language::kQuickBasic,
                     {{"ab.txt", "x\r\n"}},
                     nullptr,
                     "zz\x7f"
                     "ac\bb.txt\rout.bas\r",
                     0,
                     "in> zz\b \b\b \bac\b \bb.txt\r\n",
                     {},
                     {"out.bas"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

std::vector<Language> AllLanguages() {
  return {Language::kModula2,    Language::kPascal,  Language::kC,    Language::kLisp,
          Language::kQuickBasic, Language::kGwBasic, Language::kBatch};
}

// A UTF-8 character of 2, 3 or 4 bytes at every place around the places
// where a line is cut into pieces (179 bytes; fewer for the BASICs and a
// batch file's echo; the reading in steps of 183 bytes), at the end of a
// last line without a line end, at the end of a line, and inside one: it
// is printed whole, and nothing is reported (but a batch line's length).
TEST_F(ConvertTextFiles, AUtf8CharacterIsNeverCutAtAnyPieceWidth) {
  const std::string characters[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  std::vector<std::size_t> places;
  for (std::size_t p = 105; p <= 130; ++p) places.push_back(p);
  for (std::size_t p = 170; p <= 190; ++p) places.push_back(p);
  for (std::size_t p = 225; p <= 245; ++p) places.push_back(p);
  for (std::size_t p = 355; p <= 370; ++p) places.push_back(p);
  for (Language language : AllLanguages()) {
    const SourceTemplate& tpl = TemplateFor(language);
    for (const std::string& ch : characters) {
      std::string text;
      std::vector<std::string> lines;
      for (std::size_t p : places) {
        lines.push_back(std::string(p, 'x') + ch);
        lines.push_back(std::string(p, 'y') + ch + "tail");
      }
      for (const std::string& l : lines) text += l + "\r\n";
      for (bool last_line_end : {true, false}) {
        SCOPED_TRACE(std::string(tpl.output_extension) + ", " + std::to_string(ch.size()) + " bytes" +
                     (last_line_end ? "" : ", a last line without a line end"));
        std::vector<std::string> want = lines;
        std::string input = text;
        if (!last_line_end) {
          input += std::string(181, 'z') + ch;
          want.push_back(std::string(181, 'z') + ch);
        }
        int code = 0;
        const std::string source = Convert(language, input, &code);
        const auto printed = testing::ReadGeneratedProgram(tpl, source);
        ASSERT_TRUE(printed) << "not a program of the converters' form";
        if (language == Language::kBatch) {
          // Printed over several lines: together they are the line.
          std::string all, got;
          for (const std::string& l : want) all += l;
          for (const std::string& l : *printed) got += l;
          EXPECT_EQ(got, all);
          EXPECT_EQ(screen().find("?"), std::string::npos) << screen();
        } else {
          EXPECT_EQ(*printed, want);
          EXPECT_EQ(code, 0) << screen();
        }
      }
    }
  }
}

// A NUL after the first megabyte of the program: the program has its
// statements in procedures by then, and imports Write with them.
TEST_F(ConvertTextFiles, AModula2NulIsPrintedAtAnySize) {
  std::vector<std::string> lines(30000, std::string(40, 'w'));
  lines.push_back(std::string("a NUL \0 late", 13));
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  int code = 1;
  const auto printed =
      testing::ReadGeneratedProgram(TemplateFor(Language::kModula2), Convert(Language::kModula2, text, &code));
  ASSERT_TRUE(printed);
  EXPECT_EQ(*printed, lines);
  EXPECT_EQ(code, 0);
}

TEST_F(ConvertTextFiles, AModula2NulIsWrittenWithWriteImported) {
  int code = 1;
  EXPECT_EQ(Convert(Language::kModula2, std::string("a\0b\r\n\0\r\n", 7), &code),
            "MODULE Work;\r\nFROM InOut IMPORT Write, WriteString, WriteLn;\r\nBEGIN\r\n"
            "WriteString(\"a\");Write(CHR(0));WriteString(\"b\");\r\nWriteLn;\r\nWrite(CHR(0));\r\nWriteLn;\r\n"
            "WriteLn;\r\nEND Work.\r\n");
  EXPECT_EQ(code, 0);
}

// A Pascal or Modula-2 program of up to 2,000 statements is the template's;
// a longer one has them in procedures of 2,000, which fpc and gm2 take in
// any number.
TEST_F(ConvertTextFiles, ALongPascalOrModula2ProgramHasItsStatementsInProcedures) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "L\r\n";
  EXPECT_EQ(
      Convert(Language::kPascal, text), "PROGRAM Work (INPUT,OUTPUT);\r\nBEGIN\r\n" + [] {
        std::string body;
        for (int i = 0; i < 2000; ++i) body += "WRITELN('L');\r\n\r\n";
        return body;
      }() + "END.\r\n");
  text += "It's the last\r\nand one more\r\nplain\r\n";
  // Pascal's procedures join whole lines in one WRITELN of one string.
  const std::string pascal = Convert(Language::kPascal, text);
  EXPECT_EQ(pascal.substr(0, 62), "PROGRAM Work (INPUT,OUTPUT);\r\n{$H+}\r\nPROCEDURE Part1;\r\nBEGIN\r\n");
  EXPECT_NE(pascal.find("\r\nEND;\r\nPROCEDURE Part2;\r\nBEGIN\r\nWRITELN('It''s the last'\r\n+LineEnding+'and one "
                        "more'\r\n+LineEnding+'plain');\r\n\r\nEND;\r\nPROCEDURE "
                        "Group1;\r\nBEGIN\r\nPart1;\r\nPart2;\r\nEND;\r\nBEGIN\r\n"
                        "Group1;\r\nEND.\r\n"),
            std::string::npos);
  // Modula-2's join them in one string, between separators that are not in
  // them (and a stand-in for a double quote), printed by WriteLines (which
  // needs Write).
  const std::string modula2 = Convert(Language::kModula2, text);
  EXPECT_EQ(modula2.substr(0, 121),
            "MODULE Work;\r\nFROM InOut IMPORT Write, WriteString, WriteLn;\r\nPROCEDURE WriteLines(s: ARRAY OF CHAR; "
            "sep, quote: CHAR);\r\n");
  EXPECT_NE(
      modula2.find("\r\nEND Part1;\r\nPROCEDURE Part2;\r\nBEGIN\r\nWriteLines(\"It's the last~and one more~plain\", "
                   "\"~\", \"^\");\r\nEND Part2;\r\nPROCEDURE Group1;\r\nBEGIN\r\nPart1;\r\nPart2;\r\nEND Group1;\r\n"
                   "BEGIN\r\nGroup1;\r\nWriteLn;\r\nEND Work.\r\n"),
      std::string::npos);
  std::vector<std::string> want(2000, "L");
  want.push_back("It's the last");
  want.push_back("and one more");
  want.push_back("plain");
  for (Language language : {Language::kPascal, Language::kModula2}) {
    const auto printed = testing::ReadGeneratedProgram(TemplateFor(language), Convert(language, text));
    ASSERT_TRUE(printed);
    EXPECT_EQ(*printed, want);
  }
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// A text of 5,000 lines of every kind, through every language but the
// batch file (which cannot echo some of them): the long Pascal and Modula-2
// programs' joined strings and the lines that cannot join them, read back
// line for line.
TEST_F(ConvertTextFiles, ALongTextOfEveryKindOfLineIsPrintedLineForLine) {
  const std::string kinds[] = {
      "plain words",
      "It's",
      "say \"hi\"",
      "both ' and \"",
      std::string("a NUL \0 here", 12),
      "\x1b[1mbold\x1b[0m\ttab",
      "",
      "caf\xc3\xa9 \xe2\x82\xac",
      "~^`|@#$&*+=_{}[]<>/!?;:% every separator",
      "~^ two separators",
      "50% and \\ back",
      std::string(400, 'x') + "'\"",
  };
  std::vector<std::string> lines;
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    std::string line = kinds[i % std::size(kinds)];
    if (i % 7 != 0) line.append(" ").append(std::to_string(i));  // not " " + ...: GCC 12's -Wrestrict at -O3
    lines.push_back(line);
    text += lines.back() + (i % 2 ? "\r\n" : "\n");
  }
  for (Language language : {Language::kModula2, Language::kPascal, Language::kC, Language::kLisp, Language::kQuickBasic,
                            Language::kGwBasic}) {
    SCOPED_TRACE(TemplateFor(language).output_extension);
    int code = 1;
    const auto printed = testing::ReadGeneratedProgram(TemplateFor(language), Convert(language, text, &code));
    ASSERT_TRUE(printed) << "not a program of the converters' form";
    EXPECT_EQ(*printed, lines);
    EXPECT_EQ(code, 0) << screen();
  }
}

// A line written straight from the input buffer (plain, or with bytes of
// fixed forms such as C's quote or Pascal's apostrophe) is the same as
// the statements WritePiece writes for it: every such byte at the start,
// the end and inside lines of the lengths around a fixed move's and a
// statement's, C's question marks in pairs, batch lines that need "echo.",
// BASIC and batch lines that pass their budget, and lines that end a
// buffer of the input (the text is larger than one).
TEST_F(ConvertTextFiles, ALineTakenTheShortestWayIsWrittenAsItsStatements) {
  const std::string formed[] = {"\"", "\\", "%", "?", "??", "'", "\t", "\x1b", "\x7f", "\x01", "~", "^", "?\"", "%%"};
  const std::size_t lengths[] = {0, 1, 2, 15, 16, 17, 63, 64, 65, 120, 127, 128, 129, 170, 178, 179, 180};
  std::vector<std::string> lines;
  for (std::size_t length : lengths) {
    for (const std::string& f : formed) {
      for (std::size_t at : {std::size_t{0}, length / 2, length}) {
        std::string line(length, 'w');
        for (std::size_t i = 5; i < length; i += 11) line[i] = ' ';
        line.insert(std::min(at, line.size()), f);
        lines.push_back(line);
        lines.push_back(" " + f + " o");
        lines.push_back(std::string(length / 8, ' ') + f);
      }
    }
    lines.push_back(std::string(length, 'w'));
    // Lines made of one of them only, and every tenth byte one.
    for (const std::string& f : formed) {
      std::string all, some(length, 'w');
      while (all.size() + f.size() <= length) all += f;
      for (std::size_t i = 9; i < length; i += 10) some[i] = f[0];
      lines.push_back(all);
      lines.push_back(some);
    }
  }
  std::string text;
  while (text.size() < 600 * 1024) {
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i % 3 ? "\r\n" : "\n");
  }
  const std::size_t count = std::count(text.begin(), text.end(), '\n');
  for (Language language : {Language::kC, Language::kLisp, Language::kQuickBasic, Language::kBatch, Language::kPascal,
                            Language::kModula2}) {
    const SourceTemplate& tpl = TemplateFor(language);
    SCOPED_TRACE(tpl.output_extension);
    // Pascal and Modula-2 below their procedures' size.
    std::string input = text;
    std::size_t taken = count;
    if (language == Language::kPascal || language == Language::kModula2) {
      std::size_t end = 0;
      for (taken = 0; taken < 1900; ++taken) end = input.find('\n', end) + 1;
      input.resize(end);
    }
    std::string expected;
    for (std::string_view l : tpl.header_lines) (expected += l) += kCrLf;
    std::size_t from = 0;
    for (std::size_t k = 0; k < taken; ++k) {
      const std::size_t end = input.find('\n', from);
      std::string_view line(input.data() + from, end - from);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      from = end + 1;
      TextProblem problem;
      bool first = true;
      do {
        line.remove_prefix(WritePiece(tpl, line, first, true, expected, problem));
        first = false;
      } while (!line.empty());
    }
    for (std::string_view l : tpl.trailer_lines) (expected += l) += kCrLf;
    const std::string got = Convert(language, input);
    ASSERT_EQ(got.size(), expected.size());
    if (got != expected) {
      const std::size_t at = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
      FAIL() << "first difference at byte " << at << ": " << got.substr(at > 40 ? at - 40 : 0, 80) << " instead of "
             << expected.substr(at > 40 ? at - 40 : 0, 80);
    }
  }
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// The inputs the convert fuzzer failed on (kept in its corpus too): a
// UTF-8 character at the end of a last line without a line end, where the
// reading takes a line in steps of 183 bytes, printed whole, nothing
// reported.
struct FuzzCase {
  const char* name;
  Language language;
  std::string text;  // the file
  std::string line;  // its one line, as printed
};
void PrintTo(const FuzzCase& c, std::ostream* os) { *os << c.name; }

class FuzzFound : public ConvertTextFiles, public ::testing::WithParamInterface<FuzzCase> {};

TEST_P(FuzzFound, TheLineIsPrintedWhole) {
  const FuzzCase& c = GetParam();
  int code = 1;
  const auto printed = testing::ReadGeneratedProgram(TemplateFor(c.language), Convert(c.language, c.text, &code));
  ASSERT_TRUE(printed);
  EXPECT_EQ(*printed, std::vector<std::string>{c.line});
  EXPECT_EQ(code, 0) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, FuzzFound,
    ::testing::Values(FuzzCase{"LispFourBytesAt181", Language::kLisp, Line('x', 180) + "\xf0\x9f\x98\x80",
                               Line('x', 180) + "\xf0\x9f\x98\x80"},
                      FuzzCase{"LispThreeBytesAt363", Language::kLisp, Line('y', 362) + "\xe2\x82\xac",
                               Line('y', 362) + "\xe2\x82\xac"},
                      FuzzCase{"LispTwoBytesBefore26", Language::kLisp, Line('z', 182) + "\xdf\x8a" + "\x1a" + "after",
                               Line('z', 182) + "\xdf\x8a"},
                      FuzzCase{"CFourBytesAt181", Language::kC, Line('x', 180) + "\xf0\x9f\x98\x80",
                               Line('x', 180) + "\xf0\x9f\x98\x80"},
                      FuzzCase{"QuickBasicThreeBytesAt239", Language::kQuickBasic, Line('q', 238) + "\xe2\x82\xac",
                               Line('q', 238) + "\xe2\x82\xac"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestryn
