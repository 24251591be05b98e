/*
 * Checks name completion and the column layout without touching a real folder. A table of cases
 * runs CompleteName over the one fixed listing, kFolder, and compares both the added text and the
 * choices. Separate tests cover the folder split, the layout of rows, the count of names left out,
 * and control bytes in names. Since the cases share kFolder, a name added there can change the
 * expected results of several of them.
 */
#include "platform/text/name_completion.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestryn {
namespace {

// A folder: letter.txt, letters/ (a folder), list, notes.doc, .hidden,
// tool (a program), "." and "..", and a name with an Escape in it.
const std::vector<FolderEntry> kFolder = {
    {"letter.txt", false, false},
    {"letters", true, false},
    {"list", false, false},
    {"notes.doc", false, false},
    {".hidden", false, false},
    {"tool", false, true},
    {".", true, false},
    {"..", true, false},
    {"run\x1b[2J", false, true},
    {"caf\xC3\xA9", false, false},
    {"caf\xC3\xA8", false, false},
};

struct CompletionCase {
  const char* what;
  std::string_view base;
  NameKind kind;
  std::string added;
  std::vector<std::string> choices;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's description when it
// fails.
void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.what; }

class CompleteNameTable : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompleteNameTable, AddsWhatTheNamesShareAndListsThem) {
  const CompletionCase& c = GetParam();
  // The listing goes in unsorted, with the C3 A9 name ahead of the C3 A8 one, so the expected
  // choices also check the sort.
  const NameCompletion got = CompleteName(c.base, kFolder, c.kind);
  EXPECT_EQ(got.added, c.added);
  EXPECT_EQ(got.choices, c.choices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteNameTable,
    ::testing::Values(
        CompletionCase{"one file: the rest of its name", "no", NameKind::kFiles, "tes.doc", {"notes.doc"}},
        CompletionCase{"a whole name: nothing to add", "notes.doc", NameKind::kFiles, "", {"notes.doc"}},
        CompletionCase{"one folder: its slash", "letters", NameKind::kFiles, "/", {"letters/"}},
        CompletionCase{"several: what they share", "le", NameKind::kFiles, "tter", {"letter.txt", "letters/"}},
        CompletionCase{"several sharing nothing more", "l", NameKind::kFiles, "", {"letter.txt", "letters/", "list"}},
        CompletionCase{"none", "x", NameKind::kFiles, "", {}},
        CompletionCase{"case counts", "Le", NameKind::kFiles, "", {}},
        CompletionCase{
            "empty base: no dot names",
            "",
            NameKind::kFiles,
            "",
            {"caf\xC3\xA8", "caf\xC3\xA9", "letter.txt", "letters/", "list", "notes.doc", "run\x1b[2J", "tool"}},
        CompletionCase{"a dot: the dot names", ".", NameKind::kFiles, "", {"./", "../", ".hidden"}},
        CompletionCase{"two dots: the parent", "..", NameKind::kFiles, "/", {"../"}},
        CompletionCase{
            "programs: folders and programs only", "", NameKind::kPrograms, "", {"letters/", "run\x1b[2J", "tool"}},
        CompletionCase{"programs: a folder leads on", "let", NameKind::kPrograms, "ters/", {"letters/"}},
        CompletionCase{"never half a character", "ca", NameKind::kFiles, "f", {"caf\xC3\xA8", "caf\xC3\xA9"}}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST(FolderPartLength, IsUpToTheLastSlash) {
  EXPECT_EQ(FolderPartLength("notes"), 0u);
  EXPECT_EQ(FolderPartLength("sub/no"), 4u);
  // The slash at index 4 counts as part of the folder, which gives 5.
  EXPECT_EQ(FolderPartLength("/etc/pa"), 5u);
  EXPECT_EQ(FolderPartLength("a/b/"), 4u);
}

TEST(ChoiceRows, ListsColumnByColumnWithinTheWidth) {
  const std::vector<std::string> names = {"aa", "bbbb", "c", "dd", "e"};
  // Columns 6 wide ("bbbb" and two blanks): three fit in 16 columns, so two
  // rows, read down each column.
  EXPECT_EQ(ChoiceRows(names, true, 16, 20), (std::vector<std::string>{"aa    c     e", "bbbb  dd"}));
  // Here (80 + 2) / 6 allows 13 names a row, so one row holds all five, still padded to starts at
  // 0, 6, 12, 18 and 24.
  EXPECT_EQ(ChoiceRows(names, true, 80, 20), (std::vector<std::string>{"aa    bbbb  c     dd    e"}));
}

TEST(ChoiceRows, SaysHowManyDidNotFit) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g"};
  // One name a row (width 1), three rows: two names and the count.
  EXPECT_EQ(ChoiceRows(names, true, 1, 3), (std::vector<std::string>{"a", "b", "(5 more)"}));
}

TEST(ChoiceRows, ANameNeverDrivesTheTerminal) {
  const std::vector<std::string> names = {"x\x1b[2J", "y\n"};
  // In UTF-8 mode bytes from 128 up may appear, so only control bytes and DEL are refused;
  // unsigned char keeps those high bytes from comparing as negative.
  for (const std::string& row : ChoiceRows(names, true, 80, 20))
    for (unsigned char c : row) EXPECT_FALSE(c < 32 || c == 127) << row;
  // Without UTF-8 only printable ASCII may reach a row.
  for (const std::string& row : ChoiceRows(names, false, 80, 20))
    for (unsigned char c : row) EXPECT_FALSE(c < 32 || c >= 127) << row;
}

}  // namespace
}  // namespace kestryn
