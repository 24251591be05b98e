#include "converters/source_syntax.h"

#include <gtest/gtest.h>

#include "converters/convert_command.h"
#include "converters/convert_text.h"
#include "converters/converter_info.h"
#include "platform/testing/line_program_test.h"

namespace kestryn {
namespace {

// One line of text and the statements each language writes for it (the
// lines between the header and the trailer), and whether the program can
// print it exactly.
struct Escape {
  const char* name;
  Language language;
  std::string text;
  std::string statements;
  TextProblem::Kind problem = TextProblem::Kind::kNone;
};
void PrintTo(const Escape& c, std::ostream* os) { *os << c.name; }

class Escapes : public testing::LineProgramTest, public ::testing::WithParamInterface<Escape> {};

// The generated file without the template's header and trailer lines.
std::string Statements(const SourceTemplate& tpl, std::string source) {
  std::string head, tail;
  for (std::string_view l : tpl.header_lines) (head += l) += "\r\n";
  for (std::string_view l : tpl.trailer_lines) (tail += l) += "\r\n";
  EXPECT_EQ(source.substr(0, head.size()), head);
  EXPECT_GE(source.size(), head.size() + tail.size());
  EXPECT_EQ(source.substr(source.size() - tail.size()), tail);
  return source.substr(head.size(), source.size() - head.size() - tail.size());
}

TEST_P(Escapes, TheLanguagesLiteralHoldsTheText) {
  const Escape& c = GetParam();
  WriteFile("in.txt", c.text + "\r\n");
  const ConvertResult result = [&] {
    ConvertResult r;
    Run("in.txt\rout.src\r", [&](InOut& io) {
      r = ConvertText(io, TemplateFor(c.language));
      return 0;
    });
    return r;
  }();
  EXPECT_EQ(Statements(TemplateFor(c.language), ReadFile("out.src")), c.statements);
  EXPECT_EQ(result.first_problem.kind, c.problem);
  EXPECT_EQ(result.outcome, c.problem == TextProblem::Kind::kNone ? ConvertOutcome::kDone : ConvertOutcome::kInexact);
}

using K = TextProblem::Kind;

INSTANTIATE_TEST_SUITE_P(
    Lines, Escapes,
    ::testing::Values(
        // Modula-2 has no escape: the other quote, or a statement each.
        Escape{"Modula2Apostrophe", Language::kModula2, "It's", "WriteString(\"It's\");\r\nWriteLn;\r\n"},
        Escape{"Modula2Quote", Language::kModula2, "say \"hi\"", "WriteString('say \"hi\"');\r\nWriteLn;\r\n"},
        Escape{"Modula2BothQuotes", Language::kModula2, "It's \"x\"",
               "WriteString(\"It's \" + '\"x\"');\r\nWriteLn;\r\n"},
        Escape{"Modula2QuoteFirst", Language::kModula2, "\"a\" b's",
               "WriteString('\"a\" b' + \"'s\");\r\nWriteLn;\r\n"},
        // Quotes of both kinds one after the other: one string all the same.
        Escape{"Modula2AlternatingQuotes", Language::kModula2, "'\"'\"",
               "WriteString(\"'\" + '\"' + \"'\" + '\"');\r\nWriteLn;\r\n"},
        // Pascal doubles the apostrophe; a control character is its #code.
        Escape{"PascalApostrophe", Language::kPascal, "It's", "WRITELN('It''s');\r\n\r\n"},
        Escape{"PascalControls", Language::kPascal, std::string("\x1b[1m\tx\0", 7),
               "WRITELN(''#27'[1m\tx'#0'');\r\n\r\n"},
        // C: printf's format and the string's escapes.
        Escape{"CPercentAndConversions", Language::kC, "50% off %s %n", "printf(\"50%% off %%s %%n\\n\");\r\n"},
        Escape{"CQuotesAndBackslashes", Language::kC, "C:\\new\\table \"q\" \\n",
               "printf(\"C:\\\\new\\\\table \\\"q\\\" \\\\n\\n\");\r\n"},
        Escape{"CTrigraphs", Language::kC,
               "what?"
               "?/ ?"
               "??",
               "printf(\"what?\\?/ ?\\?\\?\\n\");\r\n"},
        Escape{"CControlsAndBytesThatAreNotUtf8", Language::kC, "\x1b[0m caf\xc3\xa9 \x82\x7f",
               "printf(\"\\033[0m caf\xc3\xa9 \\202\\177\\n\");\r\n"},
        // A NUL is printf's %c of a 0; 30 of them in one call at most.
        Escape{"CNul", Language::kC, std::string("a\0b\0", 4), "printf(\"a%cb%c\\n\", 0, 0);\r\n"},
        Escape{"CThirtyOneNuls", Language::kC, std::string(31, '\0'),
               [] {
                 std::string first = "printf(\"", args;
                 for (int i = 0; i < 30; ++i) first += "%c", args += ", 0";
                 return first + "\"" + args + ");\r\nprintf(\"%c\\n\", 0);\r\n";
               }()},
        Escape{"CNulBeforeQuestionMarks", Language::kC, std::string("?\0??", 4), "printf(\"?%c?\\?\\n\", 0);\r\n"},
        // LISP: a backslash before a quote and a backslash; UTF-8 only.
        Escape{"LispQuotesAndBackslash", Language::kLisp, "say \"a\\b\"", "(PRINT \"say \\\"a\\\\b\\\"\")\r\n"},
        Escape{"LispNotUtf8", Language::kLisp, "caf\x82", "(PRINT \"caf?\")\r\n", K::kNotUtf8},
        Escape{"LispControlsAndNul", Language::kLisp, std::string("\x1b\0", 2),
               std::string("(PRINT \"\x1b\0\")\r\n", 14)},
        // The BASICs: a quote and a control character through CHR$.
        Escape{"BasicQuotes", Language::kQuickBasic, "say \"hi\"", "PRINT\"say \"CHR$(34)\"hi\"CHR$(34)\"\"\r\n"},
        Escape{"GwBasicControl", Language::kGwBasic, "\x07!", "   10  PRINT\"\"CHR$(7)\"!\"\r\n"},
        // A batch file never redirects, pipes or runs anything.
        Escape{"BatchPercent", Language::kBatch, "100% %PATH%", "echo 100%% %%PATH%%\r\n"},
        Escape{"BatchRedirection", Language::kBatch, "Total > 100 <a|b>", "echo Total ? 100 ?a?b?\r\n", K::kBatchChar},
        Escape{"BatchEmpty", Language::kBatch, "", "echo.\r\n"},
        Escape{"BatchBlanks", Language::kBatch, "  \t ", "echo.  \t \r\n"},
        Escape{"BatchOn", Language::kBatch, "ON", "echo.ON\r\n"},
        Escape{"BatchOffWithBlanks", Language::kBatch, " off ", "echo. off \r\n"},
        Escape{"BatchHelp", Language::kBatch, " /? me", "echo. /? me\r\n"},
        Escape{"BatchOnInAPhrase", Language::kBatch, "on second thought", "echo on second thought\r\n"},
        Escape{"BatchLeadingBlanks", Language::kBatch, "   indented", "echo    indented\r\n"},
        Escape{"BatchControl", Language::kBatch, "bell\x07", "echo bell?\r\n", K::kBatchChar},
        Escape{"BatchTooLong", Language::kBatch, std::string(130, 'x'),
               "echo " + std::string(122, 'x') + "\r\necho " + std::string(8, 'x') + "\r\n", K::kBatchTooLong}),
    [](const auto& p) { return std::string(p.param.name); });

// The report of lines not printed exactly: on standard error (the first
// line's number and why, and how many) with exit 1, and on the screen in
// the dialogue; the output is the best program all the same.
class ConvertReport : public testing::LineProgramTest {};

TEST_F(ConvertReport, LinesNotPrintedExactlyAreReported) {
  WriteFile("in.txt", "fine\r\na|b <c> d\r\nfine\r\nc | d\r\n");
  EXPECT_EQ(RunCommand(RunConvertCommand, {"-l", "d", "in.txt", "out.bat"}, kScrivo2Info), 1);
  EXPECT_EQ(errors_, "scrivo2: in.txt:2: a batch file cannot echo '|', '<' or '>': printed as '?' (2 lines in all)\n");
  EXPECT_EQ(ReadFile("out.bat"), "@echo off\r\necho fine\r\necho a?b ?c? d\r\necho fine\r\necho c ? d\r\n");
  EXPECT_EQ(Run("in.txt\rdialogue.bat\r",
                [](InOut& io) { return ExitCodeFor(ConvertText(io, TemplateFor(Language::kBatch))); }),
            1);
  EXPECT_NE(screen().find("out> dialogue.bat\r\nin.txt:2: a batch file cannot echo '|', '<' or '>': printed as '?' "
                          "(2 lines in all)\r\n"),
            std::string::npos)
      << screen();
  EXPECT_EQ(ReadFile("dialogue.bat"), ReadFile("out.bat"));
}

// Every reason a first line has is named, and each byte once.
TEST(TextProblem, NamesEveryByteAndEveryReasonOnce) {
  const struct {
    Language language;
    std::string line;
    std::string text;
  } cases[] = {
      {Language::kBatch, "a>b>c", "a batch file cannot echo '>': printed as '?'"},
      {Language::kBatch, "<\x07" + std::string(130, 'x'),
       "a batch file cannot echo '<' or 0x07: printed as '?'; longer than a DOS command line: printed as several "
       "lines"},
      {Language::kLisp, "\x82\x8a\x82", "bytes 0x82 and 0x8A are not UTF-8, which LISP reads: printed as '?'"},
      {Language::kLisp, "caf\xe9", "byte 0xE9 is not UTF-8, which LISP reads: printed as '?'"},
  };
  for (const auto& c : cases) {
    std::string out;
    TextProblem problem;
    WritePiece(TemplateFor(c.language), c.line, {}, out, problem);
    EXPECT_EQ(problem.Text(), c.text) << c.line;
  }
}

// The scan for the end of a plain run gives the same place at every width
// the processor offers, and the 16-byte one, for each byte at each place
// of a run, block ends and the tail after the last whole block among them.
TEST(PlainScanner, EveryWidthStopsAtTheSameByte) {
  for (TextSyntax syntax : {TextSyntax::kModula2, TextSyntax::kPascal, TextSyntax::kC, TextSyntax::kLisp,
                            TextSyntax::kBasic, TextSyntax::kBatch}) {
    const PlainScanner widest(syntax), sixteen(syntax, ScanWidth::kSixteen);
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t at : {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 95, 100}) {
        std::string text(101, 'a');
        text[at] = static_cast<char>(byte);
        const std::size_t got = sixteen.PlainRun(text.data(), text.size());
        EXPECT_EQ(widest.PlainRun(text.data(), text.size()), got)
            << "syntax " << static_cast<int>(syntax) << ", byte " << byte << " at " << at;
        EXPECT_TRUE(got == at || got == text.size()) << "byte " << byte << " at " << at;
      }
    }
    const std::string line = "plain words\r\n";
    EXPECT_EQ(widest.PlainRun(line.data(), line.size()), 11u);
  }
}

}  // namespace
}  // namespace kestryn
