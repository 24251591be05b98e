// The generated sources, fed to the target languages' real tools, print the
// text they were made from (a text that each string syntax accepts: no
// quotes, backslashes or printf conversions).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "converters/convert_text.h"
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

struct Toolchain {
  const char* name;
  Language language;
  const char* tool;
  const char* source;
  const char* build;  // run in the scratch directory; builds ./work
  const char* run;
  std::string expected;
};
void PrintTo(const Toolchain& c, std::ostream* os) { *os << c.name; }

class RealToolchain : public testing::LineProgramTest, public ::testing::WithParamInterface<Toolchain> {};

// What every generated program prints for the letter.
const std::string kText = "Hello, world\nSecond line, quite sure\n\nLast\n";

// The program from a DOS text file prints its lines; so does the program
// from a text file as written on Linux (LF line ends, the last line without
// one): every line reaches it.
TEST_P(RealToolchain, GeneratedProgramPrintsTheText) {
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
    std::string keys = std::string("letter.txt\r") + t.source + "\r";
    ASSERT_EQ(Run(keys, [&](InOut& io) { return ExitCodeFor(ConvertText(io, TemplateFor(t.language))); }), 0);
    std::string cd = "cd '" + dir().string() + "' && ";
    ASSERT_EQ(std::system((cd + t.build + " >build.log 2>&1").c_str()), 0) << ReadFile("build.log");
    EXPECT_EQ(Capture(cd + t.run), t.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, RealToolchain,
    ::testing::Values(Toolchain{"C", Language::kC, "gcc", "work.c", "gcc -std=gnu89 -w -o work work.c", "./work",
                                kText},
                      Toolchain{"Pascal", Language::kPascal, "fpc", "work.pas", "fpc -v0 work.pas", "./work", kText},
                      Toolchain{"Modula2", Language::kModula2, "gm2", "Work.mod",
                                "M2=$(gm2 -print-file-name=m2) && gm2 -fpim -flibs=log,pim,iso -I$M2/m2pim -I$M2/m2log "
                                "-L$M2/m2pim -L$M2/m2log -L$M2/m2iso Work.mod -o work",
                                "./work", kText + "\n"},
                      Toolchain{"Lisp", Language::kLisp, "sbcl", "work.lsp", "true", "sbcl --script work.lsp",
                                "\n\"Hello, world\" \n\"Second line, quite sure\" \n\"\" \n\"Last\" "}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestryn
