// The generated sources, fed to the target languages' real tools, print the
// text they were made from: an ordinary letter, and a text of every kind of
// line a string literal can stumble on. A line a language cannot print
// exactly is reported, and the program prints the other lines all the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "converters/convert_command.h"
#include "converters/convert_text.h"
#include "converters/converter_info.h"
#include "converters/testing/source_readers.h"
#include "converters/tobasic.h"
#include "platform/testing/line_program_test.h"

namespace kestryn {
namespace {

bool HaveTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

using testing::ReadGeneratedProgram;
using testing::RunBasic;
using testing::SplitLines;

TEST(BasicReader, TakesOnlyTheFormTheConvertersWrite) {
  EXPECT_EQ(RunBasic("PRINT\"a\"CHR$(34)\"b\";\r\nPRINT\"\"\r\n", false, false), "a\"b\n");
  EXPECT_EQ(RunBasic("   10  PRINT\"x\"\r\n   20  PRINT\"y\"\r\n", true, false), "x\ny\n");
  EXPECT_EQ(RunBasic("   20  PRINT\"x\"\r\n   10  PRINT\"y\"\r\n", true, false), std::nullopt);
  EXPECT_EQ(RunBasic("PRINT \"a\"\r\n", false, false), std::nullopt);
  EXPECT_EQ(RunBasic("PRINT\"a\"b\"\r\n", false, false), std::nullopt);
  EXPECT_EQ(RunBasic("PRINT\"\x1b\"\r\n", false, false), std::nullopt);
  EXPECT_EQ(RunBasic("PRINT\"" + std::string(250, 'x') + "\"\r\n", false, false), std::nullopt);
}

// The readers refuse what the converters must never write: a statement
// that would print something else, or not compile.
TEST(SourceReaders, RefuseWhatWouldNotPrintAsWritten) {
  const struct {
    Language language;
    std::string statements;
    bool printed;
  } cases[] = {
      {Language::kC, "printf(\"50%% off \\\"q\\\"\\n\");\r\n", true},
      {Language::kC, "printf(\"50% off\\n\");\r\n", false},
      {Language::kC, "printf(\"say \"hi\"\\n\");\r\n", false},
      {Language::kC,
       "printf(\"?"
       "?/\\n\");\r\n",
       false},
      {Language::kC, "printf(\"\x1b\\n\");\r\n", false},
      {Language::kPascal, "WRITELN('It''s');\r\n\r\n", true},
      {Language::kPascal, "WRITELN('It's');\r\n\r\n", false},
      {Language::kPascal, "WRITELN('x');\r\n", false},  // the empty line after it
      {Language::kModula2, "WriteString('say \"hi\"');\r\nWriteLn;\r\n", true},
      {Language::kModula2, "WriteString(\"say \"hi\"\");\r\nWriteLn;\r\n", false},
      {Language::kLisp, "(PRINT \"a\\\"b\")\r\n", true},
      {Language::kLisp, "(PRINT \"a\"b\")\r\n", false},
      {Language::kLisp, "(PRINT \"\x82\")\r\n", false},
      {Language::kBatch, "echo.ON\r\n", true},
      {Language::kBatch, "echo ON\r\n", false},
      {Language::kBatch, "echo a > b\r\n", false},
      {Language::kBatch, "echo 100%\r\n", false},
      {Language::kBatch, "echo\x07\r\n", false},
  };
  for (const auto& c : cases) {
    const SourceTemplate& tpl = TemplateFor(c.language);
    std::string file;
    for (std::string_view l : tpl.header_lines) (file += l) += "\r\n";
    file += c.statements;
    for (std::string_view l : tpl.trailer_lines) (file += l) += "\r\n";
    EXPECT_EQ(ReadGeneratedProgram(tpl, file).has_value(), c.printed) << ::testing::PrintToString(c.statements);
  }
}

// --- The printed lines of each kind of program, as text lines.

// LISP's PRINT writes a line end, the string as the reader would read it
// back (a backslash before a quote and a backslash), and a blank.
std::vector<std::string> LispPrinted(const std::string& out) {
  std::vector<std::string> lines;
  for (const std::string& form : SplitLines(out, "\n")) {
    if (form.empty()) continue;
    std::string line;
    const std::string_view quoted = std::string_view(form).substr(1, form.size() - 3);  // "..." and the blank
    for (std::size_t i = 0; i < quoted.size(); ++i) {
      if (quoted[i] == '\\') ++i;
      line.push_back(quoted[i]);
    }
    lines.push_back(line);
  }
  return lines;
}

// What a DOS batch file printed under the PC emulator: CR LF lines, whose
// trailing blanks the emulator drops from every batch line it reads.
std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(" \t") + 1);
  return s;
}

// The text of every kind of line: each with the languages that cannot
// print it exactly (they report it).
struct HostileLine {
  std::string text;
  std::set<Language> reported;
};
const std::vector<HostileLine>& HostileLines() {
  static const std::vector<HostileLine> lines = [] {
    // Words with quotes of both kinds for the line of 1,000 characters; the
    // one of 100,000 has only apostrophes, which a Modula-2 compiler takes in
    // one string per piece (both kinds would make it a statement per quote,
    // and the compiler slow).
    std::string quoted, words, alternating;
    while (alternating.size() < 5000) alternating += "'\"";
    while (quoted.size() < 1000) quoted += "It's \"quoted\" 100% and \\ back ";
    while (words.size() < 100000) words += "It's 100% and \\ back ";
    return std::vector<HostileLine>{
        {"It's done, O'Neil.", {}},
        {"He said \"yes\", and 'no'.", {}},
        {"50% off, %s and %n and %d%%", {}},
        {"C:\\new\\table and \\n as two characters", {}},
        {"tab\there\tand\tthere", {}},
        {"Total > 100 < 200 and a|b", {Language::kBatch}},
        {"ON", {}},
        {"off", {}},
        {"", {}},
        {"   ", {}},
        {"   indented", {}},
        {"/? is not a question", {}},
        {"%PATH% and %1", {}},
        {"code page 437: \x82\x8a\xe1 \xc9\xcd\xbb", {Language::kLisp}},
        {"UTF-8: caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", {}},
        {"what?"
         "?/ and ?"
         "?= and ???",
         {}},
        {"escape: \x1b[31mred\x1b[0m", {}},
        {quoted.substr(0, 1000), {Language::kBatch}},
        {words.substr(0, 100000), {Language::kBatch}},
        {std::string("a NUL \0 here", 12), {Language::kBatch}},
        {std::string("\0\0NULs at the start, at the end\0", 32), {Language::kBatch}},
        {alternating, {Language::kBatch}},
        {"the last line", {}},
    };
  }();
  return lines;
}

std::string HostileText() {
  std::string text;
  for (const HostileLine& l : HostileLines()) text += l.text + "\r\n";
  return text;
}

// Every line the language can print is printed exactly; a line it reports
// may print as anything (its best safe form), over one or more lines.
void ExpectPrinted(const std::vector<std::string>& printed, Language language, bool trims_blanks) {
  const std::vector<HostileLine>& lines = HostileLines();
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool reported = lines[i].reported.count(language) > 0;
    std::string want = trims_blanks ? TrimRight(lines[i].text) : lines[i].text;
    if (reported) {
      // Up to the next line that is printed exactly.
      std::size_t next = i + 1;
      while (next < lines.size() && lines[next].reported.count(language)) ++next;
      const std::string until = next < lines.size() ? lines[next].text : "";
      while (at < printed.size() && (trims_blanks ? TrimRight(printed[at]) : printed[at]) != until) ++at;
      continue;
    }
    ASSERT_LT(at, printed.size()) << "line " << i + 1 << " is not printed";
    const std::string got = trims_blanks ? TrimRight(printed[at]) : printed[at];
    EXPECT_EQ(got, want) << "line " << i + 1;
    ++at;
  }
}

// The report a conversion gives for the hostile text.
void ExpectReport(const ConvertResult& result, Language language) {
  std::uint64_t first = 0, count = 0;
  for (std::size_t i = 0; i < HostileLines().size(); ++i) {
    if (!HostileLines()[i].reported.count(language)) continue;
    if (count++ == 0) first = i + 1;
  }
  EXPECT_EQ(result.inexact_lines, count);
  EXPECT_EQ(result.first_inexact, first);
  EXPECT_EQ(result.outcome, count ? ConvertOutcome::kInexact : ConvertOutcome::kDone);
}

struct Toolchain {
  const char* name;
  Language language;
  const char* tool;
  const char* source;
  const char* build;  // run in the scratch directory; builds ./work
  const char* run;
  bool large = false;  // builds the text of 100,000 lines too
};
void PrintTo(const Toolchain& c, std::ostream* os) { *os << c.name; }

class RealToolchain : public testing::LineProgramTest, public ::testing::WithParamInterface<Toolchain> {
 protected:
  // Converts letter.txt (the dialogue, in-process), builds the program and
  // gives what it prints.
  std::string BuildAndRun(const Toolchain& t, ConvertResult* result = nullptr) {
    std::string keys = std::string("letter.txt\r") + t.source + "\r";
    ConvertResult r;
    Run(keys, [&](InOut& io) {
      r = ConvertText(io, TemplateFor(t.language));
      return 0;
    });
    if (result) *result = r;
    std::string cd = "cd '" + dir().string() + "' && ";
    EXPECT_EQ(std::system((cd + t.build + " >build.log 2>&1").c_str()), 0) << ReadFile("build.log");
    return Capture(cd + t.run);
  }
};

// The program from a DOS text file prints its lines; so does the program
// from a text file as written on Linux (LF line ends, the last line without
// one): every line reaches it.
TEST_P(RealToolchain, GeneratedProgramPrintsTheLetter) {
  const Toolchain& t = GetParam();
  if (!HaveTool(t.tool)) GTEST_SKIP() << t.tool << " is not installed";
  const struct {
    const char* what;
    const char* text;
  } letters[] = {
      {"DOS text", "Hello, world\r\nSecond line, quite sure\r\n\r\nLast\r\n"},
      {"Linux text", "Hello, world\nSecond line, quite sure\n\nLast"},
  };
  for (const auto& letter : letters) {
    SCOPED_TRACE(letter.what);
    WriteFile("letter.txt", letter.text);
    const std::string out = BuildAndRun(t);
    const std::vector<std::string> lines = t.language == Language::kLisp ? LispPrinted(out) : SplitLines(out, "\n");
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), 4)),
              (std::vector<std::string>{"Hello, world", "Second line, quite sure", "", "Last"}));
  }
}

// The text of every kind of line: printed exactly, or reported.
TEST_P(RealToolchain, GeneratedProgramPrintsEveryKindOfLine) {
  const Toolchain& t = GetParam();
  if (!HaveTool(t.tool)) GTEST_SKIP() << t.tool << " is not installed";
  WriteFile("letter.txt", HostileText());
  ConvertResult result;
  const std::string out = BuildAndRun(t, &result);
  ExpectReport(result, t.language);
  ExpectPrinted(t.language == Language::kLisp ? LispPrinted(out) : SplitLines(out, "\n"), t.language, false);
}

// A text of 100,000 lines (both quotes, percent signs, a NUL now and then,
// a long line among them) builds and prints every line: the Pascal and
// Modula-2 programs have their statements in procedures, their lines joined
// in strings, within what fpc and gm2 take (and soon).
TEST_P(RealToolchain, AHundredThousandLinesBuildAndPrint) {
  const Toolchain& t = GetParam();
  if (!t.large) GTEST_SKIP() << "the large text is built by one toolchain of each language";
  if (!HaveTool(t.tool)) GTEST_SKIP() << t.tool << " is not installed";
  std::vector<std::string> lines;
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    std::string line = "line " + std::to_string(i);
    if (i % 3 == 0) line += " it's";
    if (i % 5 == 0) line += " \"quoted\"";
    if (i % 7 == 0) line += " 50% ~^`|";
    if (i % 1000 == 0) line += std::string("\0", 1);
    if (i == 50000) line += std::string(1000, 'x');
    text += line + "\r\n";
    lines.push_back(line);
  }
  WriteFile("letter.txt", text);
  ConvertResult result;
  const std::string out = BuildAndRun(t, &result);
  EXPECT_EQ(result.outcome, ConvertOutcome::kDone);
  const std::vector<std::string> printed = t.language == Language::kLisp ? LispPrinted(out) : SplitLines(out, "\n");
  ASSERT_GE(printed.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(printed[i], lines[i]) << "line " << i + 1;
}

const char kModula2Build[] =
    "M2=$(gm2 -print-file-name=m2) && gm2 -fpim -flibs=log,pim,iso -I$M2/m2pim -I$M2/m2log "
    "-L$M2/m2pim -L$M2/m2log -L$M2/m2iso Work.mod -o work";

INSTANTIATE_TEST_SUITE_P(
    Languages, RealToolchain,
    ::testing::Values(
        // Today's compilers: no implicit int, and every warning an error.
        Toolchain{"Gcc", Language::kC, "gcc", "work.c",
                  "gcc -std=c17 -Werror=implicit-int -Wall -Wextra -Werror -o work work.c", "./work", true},
        Toolchain{"Gcc89", Language::kC, "gcc", "work.c", "gcc -std=c89 -pedantic -Wall -Wextra -Werror -o work work.c",
                  "./work"},
        Toolchain{"Clang", Language::kC, "clang", "work.c", "clang -std=c17 -Wall -Wextra -Werror -o work work.c",
                  "./work"},
        Toolchain{"Clang2x", Language::kC, "clang", "work.c",
                  "clang -std=c2x -pedantic -Wall -Wextra -Werror -o work work.c", "./work"},
        Toolchain{"Pascal", Language::kPascal, "fpc", "work.pas", "fpc -v0 work.pas", "./work", true},
        Toolchain{"Modula2", Language::kModula2, "gm2", "Work.mod", kModula2Build, "./work", true},
        Toolchain{"Lisp", Language::kLisp, "sbcl", "work.lsp", "true", "LC_ALL=C.UTF-8 sbcl --script work.lsp", true}),
    [](const auto& p) { return std::string(p.param.name); });

class GeneratedPrograms : public testing::LineProgramTest {};

// The C program ends with status 0, in C89 too (where main's end gives
// none of its own).
TEST_F(GeneratedPrograms, TheCProgramExitsWithZero) {
  if (!HaveTool("gcc")) GTEST_SKIP() << "gcc is not installed";
  WriteFile("letter.txt", "Dear Sir\r\nYours\r\n");
  ASSERT_EQ(RunCommand(RunConvertCommand, {"-l", "c", "letter.txt", "work.c"}, kScrivo2Info), 0);
  const std::string cd = "cd '" + dir().string() + "' && ";
  for (const char* standard : {"c89", "c17"}) {
    ASSERT_EQ(std::system((cd + "gcc -std=" + standard + " -Werror=implicit-int -o work work.c").c_str()), 0);
    EXPECT_EQ(std::system((cd + "./work >/dev/null").c_str()), 0) << standard;
  }
}

// Every language's program for the hostile text, read by the strict
// readers (what the real tools above check where they are installed).
TEST_F(GeneratedPrograms, TheReadersFindEveryKindOfLinePrinted) {
  WriteFile("letter.txt", HostileText());
  for (Language language : {Language::kModula2, Language::kPascal, Language::kC, Language::kLisp, Language::kQuickBasic,
                            Language::kGwBasic, Language::kBatch}) {
    SCOPED_TRACE(TemplateFor(language).output_extension);
    ConvertResult result;
    Run("letter.txt\rwork.src\r", [&](InOut& io) {
      result = ConvertText(io, TemplateFor(language));
      return 0;
    });
    ExpectReport(result, language);
    const auto printed = ReadGeneratedProgram(TemplateFor(language), ReadFile("work.src"));
    ASSERT_TRUE(printed) << "not a program of the converters' form";
    ExpectPrinted(*printed, language, false);
  }
}

// The BASICs, read by the strict reader: the two templates and tobasic.
class BasicPrograms : public testing::LineProgramTest {};

TEST_F(BasicPrograms, PrintEveryKindOfLine) {
  WriteFile("letter.txt", HostileText());
  for (Language language : {Language::kQuickBasic, Language::kGwBasic}) {
    SCOPED_TRACE(TemplateFor(language).numbered ? "GW-BASIC" : "QuickBASIC");
    ConvertResult result;
    Run("letter.txt\rwork.bas\r", [&](InOut& io) {
      result = ConvertText(io, TemplateFor(language));
      return 0;
    });
    ExpectReport(result, language);
    const std::optional<std::string> out = RunBasic(ReadFile("work.bas"), language == Language::kGwBasic, false);
    ASSERT_TRUE(out) << "not the converters' BASIC";
    ExpectPrinted(SplitLines(*out, "\n"), language, false);
  }
}

TEST_F(BasicPrograms, TobasicPrintsEveryKindOfLine) {
  std::string text;
  // tobasic's lines are BASIC strings of up to 255 characters: the long
  // lines are left out here.
  for (const HostileLine& l : HostileLines())
    if (l.text.size() < 200) text += l.text + "\r\n";
  WriteFile("letter.txt", text);
  ASSERT_EQ(RunCommand(RunTobasicCommand, {"letter.txt"}, kTobasicInfo), 0) << errors_;
  const std::optional<std::string> out = RunBasic(ReadFile("letter.BAS"), false, true);
  ASSERT_TRUE(out) << "not tobasic's BASIC";
  EXPECT_EQ(SplitLines(*out, "\n"), SplitLines(text, "\r\n"));
}

// DOS batch files, run by the PC emulator headless: one run for the
// hostile text. A batch file never redirects, pipes or runs anything: no
// file appears beside it.
TEST_F(GeneratedPrograms, TheBatchFilePrintsEveryKindOfLine) {
  if (!HaveTool("dosbox")) GTEST_SKIP() << "dosbox is not installed";
  WriteFile("letter.txt", HostileText());
  ConvertResult result;
  std::filesystem::create_directory(dir() / "c");
  Run("letter.txt\rc/OUT.BAT\r", [&](InOut& io) {
    result = ConvertText(io, TemplateFor(Language::kBatch));
    return 0;
  });
  ExpectReport(result, Language::kBatch);
  WriteFile("dosbox.conf", "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[autoexec]\nmount c \"" + (dir() / "c").string() +
                               "\"\nc:\ncommand /c OUT.BAT > RESULT.TXT\nexit\n");
  const std::string cd = "cd '" + dir().string() + "' && ";
  ASSERT_EQ(std::system((cd + "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf dosbox.conf "
                              "-exit >dosbox.log 2>&1")
                            .c_str()),
            0)
      << ReadFile("dosbox.log");
  std::vector<std::string> printed = SplitLines(ReadFile("c/RESULT.TXT"), "\r\n");
  ExpectPrinted(printed, Language::kBatch, true);
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir() / "c")) files.insert(e.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"OUT.BAT", "RESULT.TXT"}));
}

}  // namespace
}  // namespace kestryn
