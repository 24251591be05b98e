/*
 * Tests the converters' command line on files in a test folder. Its results are compared with what
 * the dialogue writes for the same text, so the two ways into the conversion cannot drift apart.
 * Further tests cover the names a language goes by, standard input and output, and a table of
 * failures with their exact message and exit code. Files named stdin and stdout in the folder
 * stand for the standard streams.
 */
#include "converters/convert_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "converters/convert_text.h"
#include "converters/converter_info.h"
#include "converters/languages.h"
#include "platform/testing/line_program_test.h"

namespace kestryn {
namespace {

using testing::LineProgramTest;

// Adds two ways of running a conversion to the line program fixture: Command goes through the
// arguments, Dialogue through typed answers. Both work in the same folder, so a test can write one
// input and compare the two outputs.
class ConvertCommand : public LineProgramTest {
 protected:
  // The command line in the folder; errors_ then holds standard error.
  int Command(const std::vector<std::string>& args) { return RunCommand(RunConvertCommand, args, kScrivo2Info); }
  // What the dialogue writes for the same file and language.
  std::string Dialogue(Language language, const std::string& input) {
    // The typed text answers the two prompts in order, input file and then output file, each
    // answer ended by a CR.
    Run(input + "\rdialogue.out\r", [&](InOut& io) { return ExitCodeFor(ConvertText(io, TemplateFor(language))); });
    return ReadFile("dialogue.out");
  }
};

struct NamedLanguage {
  const char* letter;
  const char* name;
  Language language;
};

TEST_F(ConvertCommand, WritesTheDialoguesBytesForEveryLanguageByLetterOrName) {
  const NamedLanguage languages[] = {
      {"m", "modula-2", Language::kModula2},
      {"p", "pascal", Language::kPascal},
      {"l", "lisp", Language::kLisp},
      {"c", "c", Language::kC},
      {"b", "quickbasic", Language::kQuickBasic},
      {"g", "gw-basic", Language::kGwBasic},
      {"d", "batch", Language::kBatch},
  };
  // Quotes, a percent sign and a backslash are here because languages write them differently. The
  // line ends are mixed too: an LF alone, CR LF, an empty line, and a last line with none.
  WriteFile("letter.txt", "Dear \"Sir\",\nsay 100% \\o/\r\n\r\nlast");
  for (const NamedLanguage& l : languages) {
    const std::string expected = Dialogue(l.language, "letter.txt");
    // Two empty files would be equal, so the comparison needs a dialogue that wrote something.
    ASSERT_FALSE(expected.empty()) << l.name;
    for (const char* given : {l.letter, l.name}) {
      EXPECT_EQ(Command({"-l", given, "letter.txt", "out.src"}), 0) << given;
      EXPECT_EQ(ReadFile("out.src"), expected) << given;
      EXPECT_EQ(Command({std::string("--language=") + given, "letter.txt", "out.src"}), 0) << given;
      EXPECT_EQ(ReadFile("out.src"), expected) << given;
    }
    EXPECT_EQ(errors_, "");
  }
}

// A language as a user names it on the command line: the menu letter, the
// name, or the menu item, in any letter case.
TEST(LanguageNamed, TakesTheLetterTheNameOrTheMenuItemInAnyCase) {
  // Letter case is ignored but spelling is not: "GW Basic" and "gw-basic" are taken, while
  // "gwbasic" without its separator is refused, and so is the incomplete "modula".
  const struct {
    const char* given;
    std::optional<Language> language;
  } cases[] = {
      {"m", Language::kModula2},
      {"M", Language::kModula2},
      {"Modula-2", Language::kModula2},
      {"PASCAL", Language::kPascal},
      {"Lisp", Language::kLisp},
      {"C", Language::kC},
      {"QuickBasic", Language::kQuickBasic},
      {"quickBASIC", Language::kQuickBasic},
      {"GW Basic", Language::kGwBasic},
      {"gw-basic", Language::kGwBasic},
      {"DOS batch file", Language::kBatch},
      {"Batch", Language::kBatch},
      {"", std::nullopt},
      {"cobol", std::nullopt},
      {"gwbasic", std::nullopt},
      {"modula", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageNamed(c.given), c.language) << c.given;
}

TEST_F(ConvertCommand, StandardInputAndOutputWhenMissingOrDash) {
  WriteFile("stdin", "from standard input\n");
  WriteFile("file.txt", "from a file\n");
  // Four ways to ask for both standard streams: no operand, a dash for the input alone, a dash for
  // each, and the language joined to its letter.
  const std::vector<std::string> arg_lists[] = {{"-l", "b"}, {"-l", "b", "-"}, {"-l", "b", "-", "-"}, {"-lb", "-"}};
  for (const auto& args : arg_lists) {
    // Removed before each run, so that the output of the round before cannot pass for this one's.
    std::filesystem::remove(dir() / "stdout");
    EXPECT_EQ(Command(args), 0);
    // The input line ended in LF; the generated source ends its lines in CR LF.
    EXPECT_EQ(ReadFile("stdout"), "PRINT\"from standard input\"\r\n");
  }
  // With one operand, that is the input and the output stays standard; the dash two runs below is
  // needed to name an output while reading standard input.
  EXPECT_EQ(Command({"-l", "b", "file.txt"}), 0);
  EXPECT_EQ(ReadFile("stdout"), "PRINT\"from a file\"\r\n");
  EXPECT_EQ(Command({"-l", "b", "-", "out.bas"}), 0);
  EXPECT_EQ(ReadFile("out.bas"), "PRINT\"from standard input\"\r\n");
  EXPECT_EQ(errors_, "");
}

// One failing command line: the test's name, its arguments, the exit code, and the message without
// its line end.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string error;
};
// GoogleTest finds this by the argument's type, so it must stay in the namespace of ErrorCase.
// Failures then show the case's name instead of its contents.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Takes the folder and Command from the fixture and GetParam from the interface, so each case runs
// in a fixture object of its own.
class ConvertCommandErrors : public ConvertCommand, public ::testing::WithParamInterface<ErrorCase> {};

// Every case gets the same set of files, whether it uses them or not, and afterwards the ones that
// must survive are compared with what was written.
TEST_P(ConvertCommandErrors, OneLineOnStandardErrorNothingOnStandardOutput) {
  WriteFile("a.txt", "keep me\r\n");
  WriteFile("stdin", "standard input\r\n");
  WriteFile("stdout", "before\r\n");
  std::string many;
  for (int i = 0; i < 6600; ++i) many += "L\n";
  WriteFile("many.txt", many);
  WriteFile("locked.bas", "locked\r\n");
  // Replaces the permissions with reading by the owner only: the file can still be compared below,
  // but not opened for writing. It has to come after WriteFile.
  std::filesystem::permissions(dir() / "locked.bas", std::filesystem::perms::owner_read);
  // A second name for the same file, which comparing names would not notice.
  std::filesystem::create_hard_link(dir() / "a.txt", dir() / "link.txt");

  EXPECT_EQ(Command(GetParam().args), GetParam().code);
  // The whole of standard error is compared, so a second line or a missing line end fails the
  // case.
  EXPECT_EQ(errors_, GetParam().error + "\n");
  EXPECT_EQ(ReadFile("a.txt"), "keep me\r\n");
  EXPECT_EQ(ReadFile("locked.bas"), "locked\r\n");
  // Text from before the run must still be there: a failed command neither empties nor adds to
  // standard output, even where that file is also given as the input.
  EXPECT_EQ(ReadFile("stdout"), "before\r\n");
}

// Code 2 stands for a mistake in the arguments, code 1 for a file or a conversion that failed. In
// the case with control characters, ESC, BEL and LF each come out as one '?', which keeps the
// message on a single line. The function at the end names each test after its case; GoogleTest
// needs these names to be unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertCommandErrors,
    ::testing::Values(
        ErrorCase{"NoLanguage", {"a.txt"}, 2, "scrivo2: a language is needed (-l LANGUAGE); see 'scrivo2 --help'"},
        ErrorCase{"UnknownLanguage", {"-l", "cobol"}, 2, "scrivo2: unknown language 'cobol'; see 'scrivo2 --help'"},
        ErrorCase{"ALanguageSpelledWrongly",
                  {"-l", "GWBasic"},
                  2,
                  "scrivo2: unknown language 'GWBasic'; see 'scrivo2 --help'"},
        ErrorCase{"TwoLanguages", {"-l", "c", "-l", "p"}, 2, "scrivo2: one language only; see 'scrivo2 --help'"},
        ErrorCase{"LanguageMissing", {"-l"}, 2, "scrivo2: option '-l' needs a value; see 'scrivo2 --help'"},
        ErrorCase{"UnknownShortOption", {"-x", "-l", "c"}, 2, "scrivo2: unknown option '-x'; see 'scrivo2 --help'"},
        ErrorCase{"UnknownLongOption",
                  {"--verbose=yes", "-l", "c"},
                  2,
                  "scrivo2: unknown option '--verbose'; see 'scrivo2 --help'"},
        ErrorCase{"ThirdFile",
                  {"-l", "c", "a.txt", "b.c", "c.c"},
                  2,
                  "scrivo2: unexpected argument 'c.c'; see 'scrivo2 --help'"},
        ErrorCase{
            "MissingInput", {"-l", "c", "nosuch.txt", "out.c"}, 1, "scrivo2: nosuch.txt: No such file or directory"},
        ErrorCase{"ControlCharactersInANameAreNotSent",
                  {"-l", "c", "no\x1b]2;x\ame\n.txt", "out.c"},
                  1,
                  "scrivo2: no?]2;x?me?.txt: No such file or directory"},
        ErrorCase{"InputIsADirectory", {"-l", "c", ".", "out.c"}, 1, "scrivo2: .: Is a directory"},
        ErrorCase{"OutputIsTheInput", {"-l", "c", "a.txt", "a.txt"}, 1, "scrivo2: a.txt: is the input file a.txt"},
        ErrorCase{"OutputIsTheInputByAnotherName",
                  {"-l", "c", "a.txt", "link.txt"},
                  1,
                  "scrivo2: link.txt: is the input file a.txt"},
        ErrorCase{
            "StandardOutputIsTheInput", {"-l", "c", "stdout"}, 1, "scrivo2: standard output: is the input file stdout"},
        ErrorCase{"ReadOnlyOutput", {"-l", "b", "a.txt", "locked.bas"}, 1, "scrivo2: locked.bas: Permission denied"},
        ErrorCase{"FullDevice", {"-l", "c", "a.txt", "/dev/full"}, 1, "scrivo2: /dev/full: No space left on device"},
        ErrorCase{"AProcFileIsNotText",
                  {"-l", "c", "/proc/self/mem", "out.c"},
                  1,
                  "scrivo2: /proc/self/mem: not a regular file"},
        ErrorCase{"ADeviceIsNotText", {"-l", "c", "/dev/zero", "out.c"}, 1, "scrivo2: /dev/zero: not a regular file"},
        ErrorCase{"GwBasicNumbersRunOut",
                  {"-l", "g", "many.txt", "out.bas"},
                  1,
                  "scrivo2: out.bas: GW-BASIC line numbers end at 65529; the lines after 65520 were not converted"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestryn
