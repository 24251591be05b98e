#include "converters/scrivo2.h"

#include <gtest/gtest.h>

#include "banners/maker_banner.h"
#include "converters/convert_text.h"
#include "platform/testing/line_program_test.h"

namespace kestryn {
namespace {

class Scrivo2 : public testing::LineProgramTest {
 protected:
  // The menu box is spelled out again instead of being taken from the program, so an accidental
  // change to a row there fails here. The banner rows do come from the shared constant, followed
  // by one empty line.
  static std::string Head() {
    std::string s;
    for (auto row : kShortBannerRows) s += std::string(row) + "\r\n";
    s += "\r\n";
    s += "**************************************************************\r\n"
         "*                          SCRIVO                            *\r\n"
         "*         Edwin K. Vorley's text - to - source code          *\r\n"
         "*                 Converter version 2.4                      *\r\n"
         "*          Enter choice of source code language below        *\r\n"
         "*         ------------------------------------------         *\r\n"
         "*         | m - Modula-2 source code               |         *\r\n"
         "*         | p - Pascal source code                 |         *\r\n"
         "*         | l - LISP source code                   |         *\r\n"
         "*         | c - C language source code             |         *\r\n"
         "*         | b - QUICKBASIC source code             |         *\r\n"
         "*         | g - GWBASIC source code                |         *\r\n"
         "*         | d - DOS batch file                     |         *\r\n"
         "*         ------------------------------------------         *\r\n"
         "**************************************************************\r\n"
         "  Choice of source code language -->";
    return s;
  }
  // The box shown once a language is chosen, taken from the same template the converter uses, so
  // these tests do not check its wording.
  static std::string Box(Language l) {
    std::string s;
    for (auto row : TemplateFor(l).box_rows) s += std::string(row) + "\r\n";
    return s;
  }
};

// The screen has no line end between the echoed m and the box except the one RunScrivo2 writes. In
// the source, one input line ended by CR LF is expected to give one WriteString and two WriteLn
// statements.
TEST_F(Scrivo2, MConvertsToModula2WithTheBoxOnTheNextLine) {
  WriteFile("letter.txt", "Dear Sir\r\n");
  EXPECT_EQ(Run("mletter.txt\r\nletter.mod\r\n", RunScrivo2), 0);
  EXPECT_EQ(screen(),
            Head() + "m\r\n" + Box(Language::kModula2) + "[DOC]->in> letter.txt\r\n[MOD]->out> letter.mod\r\n");
  EXPECT_EQ(ReadFile("letter.mod"),
            "MODULE Work;\r\nFROM InOut IMPORT WriteString, WriteLn;\r\nBEGIN\r\n"
            "WriteString(\"Dear Sir\");\r\nWriteLn;\r\nWriteLn;\r\nEND Work.\r\n");
}

// A long name is taken whole: the file of that name is read and written,
// never one whose name is its first part.
TEST_F(Scrivo2, LongNamesAreTakenWhole) {
  const std::string in = "a-letter-whose-name-is-" + std::string(100, 'x') + ".txt";
  const std::string out = "the-program-whose-name-is-" + std::string(100, 'y') + ".c";
  WriteFile(in, "Dear Sir\r\n");
  WriteFile(in.substr(0, 66), "Wrong file\r\n");
  EXPECT_EQ(Run("c" + in + "\r" + out + "\r", RunScrivo2), 0);
  EXPECT_NE(ReadFile(out).find("Dear Sir"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir() / out.substr(0, 66)));
}

// One key script with the echo expected for it; the two differ when a key does not print as
// itself.
struct InvalidKey {
  const char* name;
  std::string keys;
  std::string echo;
};
// Makes GoogleTest print the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const InvalidKey& c, std::ostream* os) { *os << c.name; }

class Scrivo2Invalid : public Scrivo2, public ::testing::WithParamInterface<InvalidKey> {};

TEST_P(Scrivo2Invalid, EndsWithInvalidChoice) {
  EXPECT_EQ(Run(GetParam().keys, RunScrivo2), 0);
  EXPECT_EQ(screen(), Head() + GetParam().echo + "\r\n\r\nInvalid choice\r\n");
}

// For Enter the echo is itself a line end, so three line ends come between the prompt and "Invalid
// choice": the echo, the one after it and the empty line. The names become part of the test names,
// so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, Scrivo2Invalid,
                         ::testing::Values(InvalidKey{"UpperCaseM", "M", "M"}, InvalidKey{"X", "x", "x"},
                                           InvalidKey{"Enter", "\r", "\r\n"}, InvalidKey{"Digit", "1", "1"}),
                         [](const auto& p) { return std::string(p.param.name); });

// At a UTF-8 terminal a key is one keypress, whatever it sends: the choice
// is invalid, the echo shows the character typed, and no byte of the key is
// left over.
TEST_F(Scrivo2, AKeyOfSeveralBytesIsOneInvalidChoiceAtATerminal) {
  // The arrow and function keys are expected to echo as one NUL character, which needs the
  // std::string(1, '\0') form: a plain "\0" literal would convert to an empty string.
  const InvalidKey cases[] = {
      {"e acute", "\xc3\xa9", "\xc3\xa9"},
      {"euro sign", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"Up", "\x1b[A", std::string(1, '\0')},
      {"F10", "\x1b[21~", std::string(1, '\0')},
  };
  for (const InvalidKey& c : cases) {
    EXPECT_EQ(Run(c.keys, RunScrivo2, /*terminal=*/true), 0) << c.name;
    EXPECT_EQ(screen(), Head() + c.echo + "\r\n\r\nInvalid choice\r\n") << c.name;
  }
}

TEST_F(Scrivo2, LfLineEndsScriptTheSameRunAsCrLf) {
  WriteFile("letter.txt", "Hi\r\n");
  Run("cletter.txt\r\nletter.c\r\n", RunScrivo2);
  std::string with_crlf = screen();
  std::string out_crlf = ReadFile("letter.c");
  // Without this, the second run could write nothing and the comparison below would still pass on
  // the first run's file.
  std::filesystem::remove(dir() / "letter.c");
  Run("cletter.txt\nletter.c\n", RunScrivo2);
  EXPECT_EQ(screen(), with_crlf);
  EXPECT_EQ(ReadFile("letter.c"), out_crlf);
}

// Input that ends at any prompt ends the program instead of hanging.
TEST_F(Scrivo2, EndOfInputAtEveryPromptEndsTheProgram) {
  WriteFile("in.txt", "x\r\n");
  EXPECT_EQ(Run("", RunScrivo2), kExitInterrupted);  // the menu key: no answer, no phantom Ctrl-Z
  EXPECT_EQ(Run("c", RunScrivo2), kExitInterrupted);
  EXPECT_EQ(Run("cin.t", RunScrivo2), kExitInterrupted);
  EXPECT_EQ(Run("cin.txt\r", RunScrivo2), kExitInterrupted);
  EXPECT_EQ(Run("cin.txt\rout.c", RunScrivo2), kExitInterrupted);
  // Text typed at the keyboard after Esc: the end is the end mark.
  EXPECT_EQ(Run("b\x1bout.bas\rabc\r", RunScrivo2), 0);
  EXPECT_EQ(ReadFile("out.bas"), "PRINT\"abc\"\r\n");
}

// After Esc at "in>", text typed at a terminal is echoed as it is typed
// (Enter a line end, a UTF-8 character as typed) up to Ctrl-D, which ends
// a last line too; keys from a pipe are not echoed.
TEST_F(Scrivo2, TextTypedAtATerminalIsEchoed) {
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    std::filesystem::remove(dir() / "out.bas");
    testing::LineConsole console(
        std::vector<std::string>{"b", "\x1b", "out.bas\r", "ab\xc3\xa9\r", "cd", terminal ? "\x04" : "\x1a"},
        dir().string(), terminal);
    EXPECT_EQ(RunScrivo2(console.io()), 0);
    const std::string shown = console.output();
    const std::string after = shown.substr(shown.find("out> out.bas\r\n") + 14);
    EXPECT_EQ(after, terminal ? "ab\xc3\xa9\r\ncd\r\n" : "");
    EXPECT_EQ(ReadFile("out.bas"), "PRINT\"ab\xc3\xa9\"\r\nPRINT\"cd\"\r\n");
  }
}

// Ctrl-C is not taken for an invalid choice: it ends the run with kExitInterrupted at the menu key
// as well as within a file name.
TEST_F(Scrivo2, CtrlCEndsTheProgramWithCode6) {
  EXPECT_EQ(Run("\x03", RunScrivo2), kExitInterrupted);
  EXPECT_EQ(Run("cin\x03", RunScrivo2), kExitInterrupted);
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// Tab at "in> " and "out> " at a terminal: the name completed, the choices
// under the line at the second Tab and the whole line again; from a pipe a
// tab is part of the name.
TEST_F(Scrivo2, TabCompletesTheNamesAtATerminal) {
  WriteFile("letter.txt", "Dear Sir\r\n");
  WriteFile("letter.doc", "Other\r\n");
  EXPECT_EQ(Run("mlet\t\tt\t\rprog\t.mod\r", RunScrivo2, /*terminal=*/true), 0);
  EXPECT_EQ(screen(), Head() + "m\r\n" + Box(Language::kModula2) +
                          "[DOC]->in> letter.\r\nletter.doc  letter.txt\r\n[DOC]->in> letter.txt\r\n"
                          "[MOD]->out> prog.mod\r\n");
  EXPECT_NE(ReadFile("prog.mod").find("Dear Sir"), std::string::npos);
}

TEST_F(Scrivo2, FromAPipeATabIsPartOfTheName) {
  WriteFile("letter.txt", "Dear Sir\r\n");
  EXPECT_EQ(Run("mlet\t\rletter.txt\rprog.mod\r", RunScrivo2), 0);
  EXPECT_NE(screen().find("in> let\t not found\r\n"), std::string::npos);
  EXPECT_NE(ReadFile("prog.mod").find("Dear Sir"), std::string::npos);
}

}  // namespace
}  // namespace kestryn
