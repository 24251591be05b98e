/*
 * Checks what a program answers to --help, --version and arguments it refuses, how options and
 * operands are read, how a failure is worded, and how a descriptor sink behaves after a write
 * fails. The first three tests run from tables whose rows hold the input and the full expected
 * result, so a new case is mostly a new row. Output goes to string sinks there, while the last
 * test writes to a real device.
 */
#include "platform/console/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/console/suite_version.h"
#include "platform/posix/fd_streams.h"
#include "platform/testing/byte_doubles.h"

namespace kestryn {
namespace {

// True in the last field lets StandardOptions pass over what it does not know: "-x" gives no code
// and no text, and the program reads it itself.
constexpr ProgramInfo kWithArguments{"tool", "2.4", "tool - does things\nUsage: tool\n", true};
// With the second field empty, the version line goes from the name straight to the suite's
// version. False in the last field has "file.txt" refused with code 2.
constexpr ProgramInfo kWithout{"plain", "", "plain - does one thing\n", false};

// A code of nullopt means the program goes on. out and err are compared whole, so an empty string
// demands silence on that sink.
struct OptionsCase {
  const char* name;
  const ProgramInfo* info;
  std::vector<std::string> args;
  std::optional<int> code;
  std::string out;
  std::string err;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase; without it a failure would show the row's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class StandardOptionsCases : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(StandardOptionsCases, AnswersOnlyWhatItShould) {
  const OptionsCase& c = GetParam();
  StringSink out;
  StringSink err;
  EXPECT_EQ(StandardOptions(c.args, *c.info, out, err), c.code);
  EXPECT_EQ(out.text(), c.out);
  EXPECT_EQ(err.text(), c.err);
}

// Built from kSuiteVersion, so that a new suite version leaves the rows below valid.
const std::string kToolVersion = std::string("tool 2.4 (KESTRYN suite ") + kSuiteVersion + ")\n";
const std::string kPlainVersion = std::string("plain (KESTRYN suite ") + kSuiteVersion + ")\n";

// Position decides: {"x", "--version", "--help"} gives the version and 0, but {"--", "--help"} to
// a program without arguments gives code 2, as --help is then an operand. The lambda at the end
// makes each row's name part of its test's name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOptionsCases,
    ::testing::Values(
        OptionsCase{"NoArguments", &kWithout, {}, std::nullopt, "", ""},
        OptionsCase{"Help", &kWithout, {"--help"}, 0, "plain - does one thing\n", ""},
        OptionsCase{"HelpBeforeAnythingElse",
                    &kWithArguments,
                    {"--help", "-l", "x"},
                    0,
                    "tool - does things\nUsage: tool\n",
                    ""},
        OptionsCase{"Version", &kWithArguments, {"--version"}, 0, kToolVersion, ""},
        OptionsCase{"VersionWithoutOneOfItsOwn", &kWithout, {"--version"}, 0, kPlainVersion, ""},
        OptionsCase{"HelpAfterOtherArguments",
                    &kWithArguments,
                    {"-l", "c", "--help"},
                    0,
                    "tool - does things\nUsage: tool\n",
                    ""},
        OptionsCase{"VersionAfterAnOperand", &kWithArguments, {"--info", "x", "--version"}, 0, kToolVersion, ""},
        OptionsCase{"TheFirstOfTheTwoWins", &kWithArguments, {"x", "--version", "--help"}, 0, kToolVersion, ""},
        OptionsCase{"AfterDoubleDashAnOperand", &kWithArguments, {"-l", "c", "--", "--help"}, std::nullopt, "", ""},
        OptionsCase{"BeforeDoubleDash", &kWithArguments, {"--version", "--", "x"}, 0, kToolVersion, ""},
        OptionsCase{"HelpAfterWhatAProgramWithoutArgumentsRefuses",
                    &kWithout,
                    {"file.txt", "--bold", "--help"},
                    0,
                    "plain - does one thing\n",
                    ""},
        OptionsCase{"DoubleDashAloneAsksForNothing", &kWithout, {"--"}, std::nullopt, "", ""},
        OptionsCase{"AfterDoubleDashAnUnexpectedArgument",
                    &kWithout,
                    {"--", "--help"},
                    2,
                    "",
                    "plain: unexpected argument '--help'; see 'plain --help'\n"},
        OptionsCase{"NotAbbreviated", &kWithout, {"--he"}, 2, "", "plain: unknown option '--he'; see 'plain --help'\n"},
        OptionsCase{"UnknownLongOptionWithValue",
                    &kWithout,
                    {"--colour=red"},
                    2,
                    "",
                    "plain: unknown option '--colour'; see 'plain --help'\n"},
        OptionsCase{"UnknownShortOption", &kWithout, {"-h"}, 2, "", "plain: unknown option '-h'; see 'plain --help'\n"},
        OptionsCase{
            "Operand", &kWithout, {"file.txt"}, 2, "", "plain: unexpected argument 'file.txt'; see 'plain --help'\n"},
        OptionsCase{"ControlCharactersAreNotSent",
                    &kWithout,
                    {"\x1b[2J"},
                    2,
                    "",
                    "plain: unexpected argument '?[2J'; see 'plain --help'\n"},
        OptionsCase{"Dash", &kWithout, {"-"}, 2, "", "plain: unexpected argument '-'; see 'plain --help'\n"},
        OptionsCase{"OtherArgumentsLeftToTheProgram", &kWithArguments, {"-x"}, std::nullopt, "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ParseArguments, ReadsOptionsAndOperandsAsGetoptLongDoes) {
  // Rows name an option by its position here: 0 is language, which takes a value; 1 is info, which
  // has no letter and takes none, so in {"--info", "a", "b"} both words are operands.
  const OptionDef defs[] = {{"language", 'l', true}, {"info", 0, false}};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::size_t, std::string>> options;
    std::vector<std::string> operands;
    std::string error;
  };
  // An operand does not end the options: {"in", "-l", "c", "out"} still gives option 0 the value
  // "c" and leaves "in", "out" in their order.
  const Case cases[] = {
      {{"-l", "c", "in", "out"}, {{0, "c"}}, {"in", "out"}, ""},
      {{"-lc"}, {{0, "c"}}, {}, ""},
      {{"--language", "pascal"}, {{0, "pascal"}}, {}, ""},
      {{"--language=m", "-"}, {{0, "m"}}, {"-"}, ""},
      {{"in", "-l", "c", "out"}, {{0, "c"}}, {"in", "out"}, ""},
      {{"--info", "--", "-l"}, {{1, ""}}, {"-l"}, ""},
      {{"--info", "a", "b"}, {{1, ""}}, {"a", "b"}, ""},
      {{"-l"}, {}, {}, "option '-l' needs a value"},
      {{"--language"}, {}, {}, "option '--language' needs a value"},
      {{"--info=yes"}, {}, {}, "option '--info' takes no value"},
      {{"-q"}, {}, {}, "unknown option '-q'"},
      {{"--quiet"}, {}, {}, "unknown option '--quiet'"},
  };
  // The first round's last row ends on an unknown option, so the second starts right after a
  // refused command line.
  for (int round = 0; round < 2; ++round) {  // getopt's state is started afresh each time
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.args));
      ParsedArguments p = ParseArguments(c.args, defs);
      EXPECT_EQ(p.error, c.error);
      // For a refused command line the error alone is compared; the options and operands read
      // before it are left open.
      if (!c.error.empty()) continue;
      // ASSERT and not EXPECT: the loop below indexes p.options by the expected count and would
      // run past its end if fewer came back.
      ASSERT_EQ(p.options.size(), c.options.size());
      for (std::size_t i = 0; i < c.options.size(); ++i) {
        EXPECT_EQ(p.options[i].index, c.options[i].first);
        EXPECT_EQ(p.options[i].value, c.options[i].second);
      }
      EXPECT_EQ(p.operands, c.operands);
    }
  }
}

TEST(FailureLine, NamesTheProgramWhatFailedAndWhy) {
  struct Case {
    std::string_view what;
    int err;
    std::string_view line;
  };
  // The reasons are the C library's English words for these errno values, so other wording there
  // would fail the rows.
  const Case cases[] = {
      {"a.txt", ENOENT, "tool: a.txt: No such file or directory"},
      {kStandardOutputName, EBADF, "tool: standard output: Bad file descriptor"},
      {"big.c", EFBIG, "tool: big.c: File too large"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureLine(kWithArguments, c.what, c.err), c.line);
}

TEST(FdSink, AFailedWriteIsKeptAndWhatFollowsDropped) {
  // This device opens normally but refuses every write with ENOSPC, which gives a full disk on
  // demand.
  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  // Compared with itself later and not with 0, as standard output may have failed before this test
  // ran.
  const int before = StandardOutputError();
  {
    // The block ends the sink before StandardOutputError is read again and while fd is still open.
    FdSink sink(fd);
    sink.Write("text");
    sink.Flush();
    EXPECT_EQ(sink.error(), ENOSPC);
    sink.Write("more");
    sink.Flush();
    EXPECT_EQ(sink.error(), ENOSPC);
  }
  // Only descriptor 1 counts as standard output.
  EXPECT_EQ(StandardOutputError(), before);
  ::close(fd);
}

}  // namespace
}  // namespace kestryn
