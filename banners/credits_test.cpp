/*
 * Checks the credits banner first as data and then as output. The table tests look at width,
 * frame, blank rows, lettering and the columns where the notices start, counting rows and columns
 * from 1 as the layout does, so they subtract 1 to index. The last test runs RunCredits against a
 * writer that records what it is sent.
 */
#include "banners/credits.h"
#include "platform/text/char_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace kestryn {
namespace {

bool IsFrameRow(std::string_view row) { return row == std::string(kCreditsWidth, '*'); }
bool IsBlankRow(std::string_view row) { return row == "*" + std::string(kCreditsWidth - 2, ' ') + "*"; }

TEST(Credits, EveryRowIsFramedAndSeventyWide) {
  for (std::size_t i = 0; i < kCreditsRows.size(); ++i) {
    std::string_view row = kCreditsRows[i];
    // An assertion that ends the test at a wrong width, since front() and back() below may not be
    // called on an empty row.
    ASSERT_EQ(row.size(), kCreditsWidth) << "row " << i + 1;
    EXPECT_EQ(row.front(), '*') << "row " << i + 1;
    EXPECT_EQ(row.back(), '*') << "row " << i + 1;
  }
}

TEST(Credits, RowKindsStandWhereTheLayoutPutsThem) {
  for (std::size_t r : {1u, 21u}) EXPECT_TRUE(IsFrameRow(kCreditsRows[r - 1])) << "row " << r;
  for (std::size_t r : {2u, 8u, 9u, 11u, 13u, 15u, 17u, 18u, 19u, 20u})
    EXPECT_TRUE(IsBlankRow(kCreditsRows[r - 1])) << "row " << r;
}

TEST(Credits, ArtRowsUseOnlyTheLetteringStrokesInsideTheirColumns) {
  for (std::size_t r = 3; r <= 7; ++r) {
    std::string_view row = kCreditsRows[r - 1];
    // The top row of the lettering may hold underscores only; the four rows under it may use the
    // other strokes too.
    std::string_view strokes = r == 3 ? "_" : "_|/\\:";
    bool any = false;
    for (std::size_t col = 2; col <= kCreditsWidth - 1; ++col) {
      char c = row[col - 1];
      if (c == ' ') continue;
      // Noted so that a row of blanks, which passes the checks below without meeting one, still
      // fails.
      any = true;
      EXPECT_NE(strokes.find(c), std::string_view::npos) << "row " << r << " column " << col;
      EXPECT_GE(col, 3u) << "row " << r;
      EXPECT_LE(col, 66u) << "row " << r;
    }
    EXPECT_TRUE(any) << "row " << r;
  }
}

TEST(Credits, NoticeTextsStartAtTheirColumns) {
  struct Case {
    std::size_t row;
    std::size_t first_column;
  };
  for (Case c : {Case{10, 23}, Case{12, 23}, Case{14, 30}, Case{16, 24}}) {
    std::string_view inner = kCreditsRows[c.row - 1].substr(1, kCreditsWidth - 2);
    // The inner text leaves out the frame's first asterisk, so its index 0 is column 2. The
    // heading has 21 blanks before it: 21 + 2 gives column 23.
    EXPECT_EQ(inner.find_first_not_of(' ') + 2, c.first_column) << "row " << c.row;
  }
  std::string_view join = kCreditsRows[13];
  EXPECT_EQ(join.substr(1, kCreditsWidth - 2).find_last_not_of(' ') + 2, 30u) << "a single sign";
}

class RecordingWriter final : public CharWriter {
 public:
  void PutChar(unsigned char c) override {
    // 30 is the line end mark; it is recorded as CR LF, so the expected text can be put together
    // from plain rows.
    text += c == 30 ? std::string("\r\n") : std::string(1, static_cast<char>(c));
  }
  // Leaves a visible word in the record, which shows that the clearing came before the first row
  // and happened once.
  void ClearScreen() override { text += "<clear>"; }
  std::string text;
};

TEST(Credits, ClearsThenWritesTheRowsAndSucceeds) {
  RecordingWriter screen;
  EXPECT_EQ(RunCredits(screen), 0);
  std::string want = "<clear>";
  for (std::string_view row : kCreditsRows) want += std::string(row) + "\r\n";
  EXPECT_EQ(screen.text, want);
}

}  // namespace
}  // namespace kestryn
