#include "converters/tobasic.h"
#include "converters/converter_info.h"
#include "converters/testing/source_readers.h"
#include "platform/console/console_main.h"
#include "platform/posix/dos_text.h"
#include "platform/posix/files.h"
#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/testing/line_program_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace kestryn {
namespace {

namespace fs = std::filesystem;

TEST(BasicOutputName, FollowsTheNamingRule) {
  struct Case {
    const char* typed;
    const char* output;  // null: error 5
  };
  // The rule works on the whole name, not just its last part, and the result grows only when there
  // is no dot. In A.BCDEFG three characters are overwritten and EFG stays; in dir.d/file the
  // overwrite runs across the slash.
  const Case cases[] = {
      {"LETTER.TXT", "LETTER.BAS"},
      {"LETTER", "LETTER.BAS"},
      {"notes.txt", "notes.BAS"},
      {"NOTES.C", "NOTES.B"},
      {"NOTES.TX", "NOTES.BA"},
      {"A.B.C", "A.BAS"},
      {"..\\X.TXT", ".BAS.BAS"},
      {"PROG.BAS", "PROG.BAS"},
      {"LETTER.", nullptr},
      {"A.B.", "A.BA"},  // the first dot's overwrite covers the final one
      {".", nullptr},
      {"", ".BAS"},
      {"dir.d/file", "dir.BASile"},
      {"A.BCDEFG", "A.BASEFG"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = BasicOutputName(c.typed);
    if (c.output) {
      EXPECT_EQ(got, std::optional<std::string>(c.output)) << "typed: " << c.typed;
    } else {
      EXPECT_EQ(got, std::nullopt) << "typed: " << c.typed;
    }
  }
}

TEST(BasicAnswerItem, TakesOneItem) {
  struct Case {
    const char* answer;
    const char* item;  // null: refused, the question is put again
  };
  // A null item and an empty one differ: blanks alone give an empty name that is accepted, while
  // text after a comma or a closing quote refuses the answer. The closing tab in the last case is
  // refused because only spaces may trail.
  const Case cases[] = {
      {"LETTER.TXT", "LETTER.TXT"},
      {"  \t LETTER.TXT   ", "LETTER.TXT"},
      {"my file.txt", "my file.txt"},
      {"\"A,B\"", "A,B"},
      {"  \"spaced name \"  ", "spaced name "},
      {"\"unclosed", "unclosed"},
      {"", ""},
      {"   ", ""},
      {"A,B", nullptr},
      {"A,", nullptr},
      {"\"A\"x", nullptr},
      {"\"A\",B", nullptr},
      {"\"A\"\t", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = BasicAnswerItem(c.answer);
    if (c.item) {
      EXPECT_EQ(got, std::optional<std::string>(c.item)) << "answer: [" << c.answer << "]";
    } else {
      EXPECT_EQ(got, std::nullopt) << "answer: [" << c.answer << "]";
    }
  }
}

TEST(BasicPrintLines, QuotesGoThroughTheCharacterFunction) {
  EXPECT_EQ(BasicPrintLines(""), "PRINT\"\"\r\n");
  EXPECT_EQ(BasicPrintLines("say \"hi\""), "PRINT\"say \"CHR$(34)\"hi\"CHR$(34)\"\"\r\n");
  EXPECT_EQ(BasicPrintLines("\"\""), "PRINT\"\"CHR$(34)\"\"CHR$(34)\"\"\r\n");
  // Control characters but a tab, which BASIC's lines cannot hold as they
  // are, go through the character function too.
  EXPECT_EQ(BasicPrintLines("a\tb\x1b\x7f"), "PRINT\"a\tb\"CHR$(27)\"\"CHR$(127)\"\"\r\n");
}

// A line too long for one BASIC line (255 characters) is printed by
// PRINT"..."; pieces on one printed line, as QuickBASIC's template writes
// them.
TEST(BasicPrintLines, LongLinesInPiecesOfABasicLine) {
  EXPECT_EQ(BasicPrintLines(std::string(200, 'x')),
            "PRINT\"" + std::string(179, 'x') + "\";\r\nPRINT\"" + std::string(21, 'x') + "\"\r\n");
  std::string quotes(30, '"');
  std::string want_quotes;
  for (int i = 0; i < 24; ++i) want_quotes += "\"CHR$(34)\"";
  EXPECT_EQ(BasicPrintLines(quotes).substr(0, 6 + want_quotes.size() + 4), "PRINT\"" + want_quotes + "\";\r\n");
}

class Tobasic : public testing::LineProgramTest {
 protected:
  // Runs the program on a script; the screen text is kept in screen_.
  int Run(const std::string& script) {
    ScriptedBytes source(script);
    TestLineInput input(source, false);
    StringSink screen;
    FileSystem files(dir().string());
    int code = RunTobasic(input, screen, files);
    screen_ = screen.text();
    return code;
  }
  // The lines DosTextReader gives for a file's bytes.
  std::vector<std::string> LinesOf(const std::string& bytes) {
    WriteFile("in.txt", bytes);
    FileSystem files(dir().string());
    auto in = files.OpenInput("in.txt");
    DosTextReader reader(*in);
    std::vector<std::string> lines;
    while (!reader.AtEnd()) {
      lines.emplace_back();
      reader.ReadLine(lines.back());
    }
    return lines;
  }
  std::string ErrorNumberShown() {
    std::size_t at = screen_.find("Error ");
    return at == std::string::npos ? "" : screen_.substr(at + 6, 2);
  }
  // The report's line with the error number and where it happened.
  std::string ReportLine() {
    std::size_t at = screen_.find("\r\nError ");
    if (at == std::string::npos) return "";
    at += 2;
    return screen_.substr(at, screen_.find("\r\n", at) - at);
  }
};

// The screen is cleared first (the console passes the clear on only to a
// terminal that can take it).
constexpr std::string_view kHead =
    "\x1b[H\x1b[2J(C) 1988 Edwin K. Vorley\r\nENTER FILE TO BE CHANGED TO BASIC(TYPE EXTENSION)\r\n";

TEST_F(Tobasic, ConvertsAFileAndShowsEveryLine) {
  WriteFile("LETTER.TXT", "Dear Sir,\r\nsay \"hi\"\r\n\r\nYours");
  ASSERT_EQ(Run("  LETTER.TXT \r\n"), 0);
  const std::string body =
      "CLS\r\nPRINT\"Dear Sir,\"\r\nPRINT\"say \"CHR$(34)\"hi\"CHR$(34)\"\"\r\nPRINT\"\"\r\n"
      "PRINT\"Yours\"\r\n";
  EXPECT_EQ(ReadFile("LETTER.BAS"), body);
  EXPECT_EQ(screen_, std::string(kHead) + "  LETTER.TXT \r\n" + body + "BASIC program written to LETTER.BAS\r\n");
}

TEST_F(Tobasic, ReadsLinesEndedByCrLfLoneCrOrLoneLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
  // and the a of "after" is one. LF followed by CR counts as two line ends, unlike CR LF, so
  // "a\n\rb" has an empty line in the middle.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb\nc\n", {"a", "b", "c"}},
      {"a\n\rb\r\nc", {"a", "", "b", "c"}},
      {"a\r\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\x1a"
       "after",
       {"a"}},
      {"a\x1a"
       "after",
       {"a"}},
      {"a\n\x1a"
       "after",
       {"a"}},
      {"\r\n", {""}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\x1a", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << ::testing::PrintToString(c.bytes);
}

TEST_F(Tobasic, LineFeedOnlyFileGivesALineEach) {
  WriteFile("unix.txt", "one\ntwo\n");
  ASSERT_EQ(Run("unix.txt\n"), 0);
  EXPECT_EQ(ReadFile("unix.BAS"), "CLS\r\nPRINT\"one\"\r\nPRINT\"two\"\r\n");
}

// Text files as editors on Linux, DOS and old Macs write them convert as
// the file of the same lines with CR LF line ends.
TEST_F(Tobasic, EveryKindOfLineEndConvertsAsCrLf) {
  for (const testing::TextFileCase& c : testing::kTextFiles) {
    if (c.crlf.empty()) continue;  // an empty file is an error, below
    // The CR LF form is converted first and its output serves as the expected result for the same
    // lines with other ends.
    WriteFile("crlf.txt", std::string(c.crlf));
    ASSERT_EQ(Run("crlf.txt\r\n"), 0) << c.name;
    const std::string expected = ReadFile("crlf.BAS");
    WriteFile("text.txt", std::string(c.text));
    ASSERT_EQ(Run("text.txt\r\n"), 0) << c.name;
    EXPECT_EQ(ReadFile("text.BAS"), expected) << c.name;
  }
  WriteFile("empty.txt", "");
  EXPECT_EQ(Run("empty.txt\r\n"), 1);
  EXPECT_EQ(ErrorNumberShown(), "62");
}

// The line is converted as it is read, a buffer at a time: quotes and line
// ends that fall on the edges of the buffers are converted all the same.
TEST_F(Tobasic, LinesAcrossReadBuffersConvertWhole) {
  constexpr std::size_t kBuffer = 1 << 16;
  std::string text(3 * kBuffer + 5, 'x');
  for (std::size_t at : {kBuffer - 1, kBuffer, 2 * kBuffer + 1}) text[at] = '"';
  text[3 * kBuffer - 1] = '\r';  // CR at a buffer's end, its LF in the next
  text[3 * kBuffer] = '\n';
  WriteFile("wide.txt", text);
  ASSERT_EQ(Run("wide.txt\r\n"), 0);
  std::string first = text.substr(0, 3 * kBuffer - 1);
  std::string second = text.substr(3 * kBuffer + 1);
  EXPECT_EQ(ReadFile("wide.BAS"), "CLS\r\n" + BasicPrintLines(first) + BasicPrintLines(second));
}

// Every line of the program fits a BASIC line, and the program prints the
// text exactly: lines about the pieces' widths, quotes and controls at
// every place, UTF-8 characters across the cuts, lines across the buffers.
TEST_F(Tobasic, LongLinesPrintExactlyInBasicLines) {
  std::vector<std::string> lines;
  for (std::size_t n : {0, 178, 179, 180, 181, 240, 241, 247, 248, 249, 255, 256, 1000}) {
    lines.push_back(std::string(n, 'x'));
    lines.push_back(std::string(n, '"'));
    std::string mixed;
    for (std::size_t i = 0; i < n; ++i) mixed += "a\"\x01\t\xE2\x82\xAC\x7f"[i % 9];
    lines.push_back(mixed);
    for (std::size_t at = 0; at < 4; ++at)
      lines.push_back(std::string(n, 'y') + std::string(at, 'z') + "\xF0\x9F\x98\x80" + std::string(200, 'w'));
  }
  std::string alternating;
  for (int i = 0; i < 100000; ++i) alternating += i % 2 ? '"' : 'q';
  lines.push_back(alternating);
  lines.push_back(std::string(300000, 'p'));  // past several read buffers
  std::string text, printed;
  for (const std::string& l : lines) {
    text += l + "\r\n";
    printed += l + "\n";
  }
  WriteFile("long.txt", text);
  ASSERT_EQ(Run("long.txt\r\n"), 0);
  const std::string program = ReadFile("long.BAS");
  EXPECT_EQ(testing::RunBasic(program, /*numbered=*/false, /*cls_first=*/true), printed);
  std::string want = "CLS\r\n";
  for (const std::string& l : lines) want += BasicPrintLines(l);
  EXPECT_EQ(program, want);
  // The command line writes the same program.
  fs::remove(dir() / "long.BAS");
  EXPECT_EQ(RunCommand(RunTobasicCommand, {"long.txt"}, kTobasicInfo), 0);
  EXPECT_EQ(ReadFile("long.BAS"), program);
}

// From a pipe each read gives what has been written so far: the text
// arrives in pieces of a few bytes, and line ends, quotes and long lines
// falling on every edge convert as from a file.
TEST_F(Tobasic, TextFromAPipeInSmallPiecesConvertsAsFromAFile) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "line \"" + std::to_string(i) + "\"\r\n";
    text += "lone cr\rlone lf\n\r\n";
    text += std::string(170 + i % 20, 'x') + "\xE2\x82\xAC\"\"\r";
  }
  text += "last, without a line end";
  WriteFile("file.txt", text);
  ASSERT_EQ(RunCommand(RunTobasicCommand, {"file.txt"}, kTobasicInfo), 0);
  const std::string from_file = ReadFile("file.BAS");

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    std::size_t at = 0;
    for (std::size_t n = 1; at < text.size(); n = n % 7 + 1) {
      const std::size_t take = std::min(n, text.size() - at);
      if (::write(fds[1], text.data() + at, take) != static_cast<ssize_t>(take)) break;
      at += take;
      ::usleep(50);
    }
    ::close(fds[1]);
  });
  int err = 0;
  std::unique_ptr<InputFile> in = InputFromDescriptor(fds[0], &err, InputKinds::kAlsoStreams);
  ASSERT_NE(in, nullptr) << err;
  FileSystem files(dir().string());
  std::unique_ptr<OutputFile> out = files.CreateOutput("pipe.BAS", nullptr, &err);
  ASSERT_NE(out, nullptr) << err;
  EXPECT_FALSE(ConvertToBasic(*in, *out, nullptr).has_value());
  writer.join();
  EXPECT_EQ(ReadFile("pipe.BAS"), from_file);
}

TEST_F(Tobasic, RefusedAnswerIsAskedAgain) {
  WriteFile("B.TXT", "x\r\n");
  ASSERT_EQ(Run("A,B\r\n\"B.TXT\"\r\n"), 0);
  // The refused answer is echoed, then an empty line comes before the redo text; the second answer
  // is taken without the question being shown again.
  const std::string want = std::string(kHead) + "A,B\r\n\r\nRedo from start\r\n\"B.TXT\"\r\nCLS\r\n";
  EXPECT_EQ(screen_.substr(0, want.size()), want);
  EXPECT_EQ(ReadFile("B.BAS"), "CLS\r\nPRINT\"x\"\r\n");
}

// "CLS" is shown, then error 62 stops the program, and no output file is
// left behind: an output is only ever put in place whole.
TEST_F(Tobasic, EmptyFileStopsWithError62AfterCls) {
  WriteFile("empty.txt", "");
  EXPECT_EQ(Run("empty.txt\r\n"), 1);
  EXPECT_FALSE(fs::exists(dir() / "empty.BAS"));
  const std::string head = std::string(kHead) + "empty.txt\r\nCLS\r\n\r\nError 62 occurred in TOBASIC ";
  EXPECT_EQ(screen_.substr(0, head.size()), head);
  const std::string tail = "\r\n\r\nHit any key to return to system\r\n";
  ASSERT_GE(screen_.size(), tail.size());
  EXPECT_EQ(screen_.substr(screen_.size() - tail.size()), tail);
}

TEST_F(Tobasic, ErrorsOfTheTable) {
  fs::create_directories(dir() / "sub");
  struct Case {
    const char* answer;
    const char* error;
  };
  // Prog.Ba is its own output apart from letter case, since only two characters follow the dot: it
  // becomes Prog.BA. LETTER. exists but is refused by the naming rule first.
  const Case cases[] = {
      {"", "64"},        {"sub", "64"},      {"nodir/x.txt", "76"}, {"missing.txt", "53"}, {"sub/missing.txt", "53"},
      {"LETTER.", "05"}, {"PROG.BAS", "55"}, {"PROG.bas", "55"},    {"Prog.Ba", "55"},
  };
  WriteFile("PROG.BAS", "10 PRINT\r\n");
  // PROG.BAS and PROG.bas hold different texts, so this test needs a file system that tells letter
  // case apart.
  WriteFile("PROG.bas", "keep\r\n");
  WriteFile("Prog.Ba", "keep too\r\n");
  WriteFile("LETTER.", "text\r\n");
  for (const Case& c : cases) {
    // The k after the answer is the key that ends the error report.
    EXPECT_EQ(Run(std::string(c.answer) + "\r\nk"), 1) << c.answer;
    EXPECT_EQ(ErrorNumberShown(), c.error) << c.answer << "\n" << screen_;
    EXPECT_LE(ReportLine().size(), 80u) << "one screen line: " << ReportLine();
    // No CLS on the screen shows that the run stopped before converting anything.
    EXPECT_EQ(screen_.find("CLS"), std::string::npos) << c.answer;
  }
  EXPECT_EQ(ReadFile("PROG.BAS"), "10 PRINT\r\n");
  EXPECT_EQ(ReadFile("PROG.bas"), "keep\r\n");
  EXPECT_EQ(ReadFile("Prog.Ba"), "keep too\r\n");
}

// The dialogue takes the naming rule on the file's own name and writes
// beside the file, and says where.
TEST_F(Tobasic, TheOutputGoesBesideTheFileAndIsNamed) {
  fs::create_directories(dir() / "sub.dir");
  WriteFile("sub.dir/notes.txt", "in sub\n");
  WriteFile("notes.txt", "here\n");
  const struct {
    const char* typed;
    const char* output;
  } cases[] = {{"./notes.txt", "./notes.BAS"}, {"sub.dir/notes.txt", "sub.dir/notes.BAS"}, {"notes.txt", "notes.BAS"}};
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string(c.typed) + "\n"), 0) << c.typed << "\n" << screen_;
    EXPECT_TRUE(fs::exists(dir() / c.output)) << c.typed;
    const std::string said = std::string("BASIC program written to ") + c.output + "\r\n";
    ASSERT_GE(screen_.size(), said.size());
    EXPECT_EQ(screen_.substr(screen_.size() - said.size()), said);
    fs::remove(dir() / c.output);
  }
  EXPECT_FALSE(fs::exists(dir() / ".BAStes.BAS"));
  EXPECT_FALSE(fs::exists(dir() / "sub.BAS"));
  EXPECT_EQ(Run("sub.dir/LETTER.\nk"), 1);
  EXPECT_EQ(ErrorNumberShown(), "05");
}

TEST_F(Tobasic, OutputThatIsTheInputUnderAnotherNameIsRefused) {
  WriteFile("data.txt", "precious\r\n");
  // The two names do not match in any letter case, so the name comparison lets them pass; the
  // refusal must come from creating the output with the input at hand.
  fs::create_hard_link(dir() / "data.txt", dir() / "data.BAS");
  EXPECT_EQ(Run("data.txt\r\n"), 1);
  EXPECT_EQ(ErrorNumberShown(), "55");
  EXPECT_EQ(ReadFile("data.txt"), "precious\r\n");
}

TEST_F(Tobasic, FullDiskIsError61) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile("big.txt", std::string(200000, 'x') + "\r\n");
  // Writes to /dev/full fail with ENOSPC, and the link makes the converter's own output name lead
  // there.
  fs::create_symlink("/dev/full", dir() / "big.BAS");
  EXPECT_EQ(Run("big.txt\r\n"), 1);
  EXPECT_EQ(ErrorNumberShown(), "61");
  EXPECT_LE(ReportLine().size(), 80u) << "one screen line: " << ReportLine();
}

TEST_F(Tobasic, ReportWaitsForOneKeyAndEndsAtEndOfInput) {
  EXPECT_EQ(Run("missing.txt\r\n"), 1);
  const std::string want = std::string(kHead) + "missing.txt\r\n\r\nError 53 occurred in TOBASIC ";
  EXPECT_EQ(screen_.substr(0, want.size()), want);
  EXPECT_NE(screen_.find("\r\n\r\nHit any key to return to system\r\n"), std::string::npos);
}

// Builds on the dialogue fixture so that one test can compare what both forms produce.
class TobasicCommand : public Tobasic {
 protected:
  int Command(const std::vector<std::string>& args) { return RunCommand(RunTobasicCommand, args, kTobasicInfo); }
};

TEST_F(TobasicCommand, ConvertsEachFileToItsBasNameSilently) {
  WriteFile("LETTER.TXT", "Dear Sir,\nsay \"hi\"\n");
  WriteFile("notes", "one");
  ASSERT_EQ(Run("LETTER.TXT\r\n"), 0);
  const std::string from_dialogue = ReadFile("LETTER.BAS");
  // The dialogue's output is removed so that the later comparison can only succeed on a file made
  // by the command.
  fs::remove(dir() / "LETTER.BAS");
  EXPECT_EQ(Command({"LETTER.TXT", "notes"}), 0);
  EXPECT_EQ(ReadFile("LETTER.BAS"), from_dialogue);
  EXPECT_EQ(ReadFile("notes.BAS"), "CLS\r\nPRINT\"one\"\r\n");
  EXPECT_EQ(errors_, "");
  // With no "-" among the names, nothing may open standard output.
  EXPECT_FALSE(fs::exists(dir() / "stdout"));
}

// The command line writes the lines it does not show the shortest way
// (straight from the input buffer); the dialogue, which shows them, writes
// the same program: lines with quotes and controls anywhere, of the
// lengths around a statement's and a BASIC line's budget, across the
// input's buffers.
TEST_F(TobasicCommand, WritesTheProgramTheDialogueWrites) {
  std::string text;
  for (int i = 0; text.size() < 700 * 1024; ++i) {
    std::string line(static_cast<std::size_t>(i * 7 % 200), 'w');
    for (std::size_t k = static_cast<std::size_t>(i % 5); k < line.size(); k += static_cast<std::size_t>(i % 13 + 1))
      line[k] = "\"\t\x1b\x1e ab"[(k + static_cast<std::size_t>(i)) % 7];
    text += line + (i % 4 ? "\r\n" : "\n");
  }
  WriteFile("BIG.TXT", text);
  ASSERT_EQ(Run("BIG.TXT\r\n"), 0);
  const std::string from_dialogue = ReadFile("BIG.BAS");
  fs::remove(dir() / "BIG.BAS");
  EXPECT_EQ(Command({"BIG.TXT"}), 0);
  EXPECT_TRUE(ReadFile("BIG.BAS") == from_dialogue);
  EXPECT_EQ(errors_, "");
}

TEST_F(TobasicCommand, DashIsStandardInputToStandardOutput) {
  // In these tests, files named stdin and stdout in the scratch directory take the place of the
  // standard streams.
  WriteFile("stdin", "from a pipe\n");
  EXPECT_EQ(Command({"-"}), 0);
  EXPECT_EQ(ReadFile("stdout"), "CLS\r\nPRINT\"from a pipe\"\r\n");
  EXPECT_EQ(errors_, "");
}

// Every FILE is tried; each failure is one line, and the status is 1 when
// any failed. A failed conversion leaves no output behind.
TEST_F(TobasicCommand, EveryFileIsTriedAndEachFailureIsOneLine) {
  WriteFile("good.txt", "x\n");
  WriteFile("later.txt", "y\n");
  WriteFile("PROG.BAS", "10 PRINT\r\n");
  WriteFile("empty.txt", "");
  WriteFile("stdin", "");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string error;
    bool later_converted;
  } cases[] = {
      {{"good.txt", "missing.txt", "later.txt"}, 1, "tobasic: missing.txt: error 53: File not found\n", true},
      {{"PROG.BAS"}, 1, "tobasic: PROG.BAS: error 55: File already open\n", false},
      {{"LETTER."}, 1, "tobasic: LETTER.: error 5: Illegal function call\n", false},
      {{"no/such/dir/x.txt", "later.txt"}, 1, "tobasic: no/such/dir/x.txt: error 76: Path not found\n", true},
      {{"empty.txt"}, 1, "tobasic: empty.txt: error 62: Input past end\n", false},
      {{"-"}, 1, "tobasic: -: error 62: Input past end\n", false},
      {{"/dev/zero", "later.txt"}, 1, "tobasic: /dev/zero: error 64: Bad file name\n", true},
      {{"--quiet", "good.txt"}, 2, "tobasic: unknown option '--quiet'; see 'tobasic --help'\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    fs::remove(dir() / "later.BAS");
    EXPECT_EQ(Command(c.args), c.code);
    EXPECT_EQ(errors_, c.error);
    EXPECT_EQ(fs::exists(dir() / "later.BAS"), c.later_converted);
  }
  EXPECT_EQ(ReadFile("PROG.BAS"), "10 PRINT\r\n");
  EXPECT_FALSE(fs::exists(dir() / "empty.BAS"));
  if (fs::exists("/dev/full")) {
    WriteFile("full.txt", "x\n");
    fs::create_symlink("/dev/full", dir() / "full.BAS");
    EXPECT_EQ(Command({"full.txt"}), 1);
    EXPECT_EQ(errors_, "tobasic: full.txt: error 61: Disk full\n");
  }
}

// The naming rule takes the file's own name, and the output goes beside
// the file; a second FILE whose output the run has already named is
// refused, and the first one's output stands.
TEST_F(TobasicCommand, TheOutputGoesBesideTheFile) {
  fs::create_directories(dir() / "sub.d");
  WriteFile("sub.d/f.txt", "in sub\n");
  WriteFile("a.txt", "a\n");
  WriteFile("a.doc", "doc\n");
  EXPECT_EQ(Command({"sub.d/f.txt", "./a.txt", "a.doc"}), 1);
  EXPECT_EQ(ReadFile("sub.d/f.BAS"), "CLS\r\nPRINT\"in sub\"\r\n");
  EXPECT_EQ(ReadFile("a.BAS"), "CLS\r\nPRINT\"a\"\r\n");
  EXPECT_EQ(errors_, "tobasic: a.doc: error 55: File already open\n");
  EXPECT_FALSE(fs::exists(dir() / ".BAStxt"));
  EXPECT_EQ(BasicOutputBeside("sub.d/f.txt"), "sub.d/f.BAS");
  EXPECT_EQ(BasicOutputBeside("../x.TXT"), "../x.BAS");
  EXPECT_EQ(BasicOutputBeside("/tmp/LETTER"), "/tmp/LETTER.BAS");
  EXPECT_EQ(BasicOutputBeside("dir/LETTER."), std::nullopt);
}

TEST(BasicErrorHeading, KnownAndUnknownNumbers) {
  EXPECT_EQ(BasicErrorHeading(5), "Error 05 occurred");
  EXPECT_EQ(BasicErrorHeading(7), "Error 07 occurred");
  EXPECT_EQ(BasicErrorText(7), "Out of memory");
  EXPECT_EQ(BasicErrorText(99), "Unprintable error");
  EXPECT_EQ(BasicErrorHeading(76), "Error 76 occurred");
  // Numbers outside the table give the bare text, without "occurred" and without the number.
  EXPECT_EQ(BasicErrorHeading(99), "Unprintable error");
  EXPECT_EQ(BasicErrorHeading(0), "Unprintable error");
}

TEST(BasicErrorFor, MapsTheSystemsReasons) {
  struct Case {
    int err;
    bool dir_missing;
    int error;
  };
  // ENOTDIR gives 76 even with dir_missing false, since that flag matters for ENOENT alone. EIO is
  // in no table row and shows the fallback to 57.
  const Case cases[] = {
      {ENOENT, false, 53},       {ENOENT, true, 76},  {ENOTDIR, false, 76}, {EISDIR, false, 64},
      {ENAMETOOLONG, false, 64}, {ENOSPC, false, 61}, {EFBIG, false, 61},   {EACCES, false, 70},
      {EBUSY, false, 55},        {EIO, false, 57},    {EBADF, false, 52},
  };
  for (const Case& c : cases) EXPECT_EQ(BasicErrorFor(c.err, c.dir_missing), c.error) << "errno " << c.err;
}

}  // namespace
}  // namespace kestryn

namespace kestryn {
namespace {

// Tab at the name at a terminal: one match completes it, several show
// their choices under the line at the second Tab, then the line again; a
// quoted name may have blanks.
TEST_F(Tobasic, TabCompletesTheNameAtATerminal) {
  struct Case {
    const char* name;
    std::string keys;
    std::string echo;  // the answer's line as shown
    std::string output;
  };
  const Case cases[] = {
      {"one match", "no\t\n", "notes.txt\r\n", "notes.BAS"},
      {"several", "le\t\t.txt\n", "letter\r\nletter.txt   letters.txt\r\nletter.txt\r\n", "letter.BAS"},
      {"quoted, with a blank", " \"my\t\"\n", " \"my file.txt\"\r\n", "my file.BAS"},
      {"unquoted, a blank ends the completion", "my\t\n", "my\r\n", ""},
      {"none", "x\t\t\n", "x\r\n", ""},
  };
  for (const Case& c : cases) {
    scratch_.Empty();
    for (const char* n : {"notes.txt", "letter.txt", "letters.txt", "my file.txt"}) WriteFile(n, "Hi\r\n");
    ScriptedBytes source(c.keys);
    StringSink screen;
    TestLineInput input(source, /*terminal=*/true, /*utf8=*/true, &screen);
    FileSystem files(dir().string());
    const int code = CatchExit([&] { return RunTobasic(input, screen, files); });
    EXPECT_EQ(screen.text().substr(0, kHead.size() + c.echo.size()), std::string(kHead) + c.echo) << c.name;
    if (c.output.empty()) {
      EXPECT_EQ(code, 1) << c.name;
    } else {
      EXPECT_EQ(code, 0) << c.name;
      EXPECT_EQ(ReadFile(c.output), "CLS\r\nPRINT\"Hi\"\r\n") << c.name;
    }
  }
}

}  // namespace
}  // namespace kestryn
