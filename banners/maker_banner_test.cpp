/*
 * Checks both forms of the maker's banner as data, then the short one as it is written to a
 * console. The table tests cover the frame, the fixed rows, the shared lettering and the centring
 * of the notices. Indexes count from 0 here, while the failure messages add 1 to name the row as
 * the layout counts it.
 */
#include "banners/maker_banner.h"

#include <gtest/gtest.h>

#include "platform/console/in_out.h"
#include "platform/testing/line_console.h"

namespace kestryn {
namespace {

template <std::size_t N>
void ExpectFramed(const std::array<std::string_view, N>& rows) {
  for (std::string_view row : rows) {
    // Adds the row's text to a failure message, as the loop has no row number to give.
    SCOPED_TRACE(std::string(row));
    // A failure here leaves only this helper, so the caller still goes on to the other table.
    ASSERT_EQ(row.size(), kBannerWidth);
    EXPECT_EQ(row.front(), '*');
    EXPECT_EQ(row.back(), '*');
  }
}

TEST(MakerBanner, EveryRowIsFramedAt68Columns) {
  ExpectFramed(kLongBannerRows);
  ExpectFramed(kShortBannerRows);
}

TEST(MakerBanner, FixedRowsOfBothForms) {
  const std::string border(68, '*');
  const std::string blank = "*" + std::string(66, ' ') + "*";
  const std::string title = "*                    COMPUTER SOFTWARE PRODUCTS                    *";
  EXPECT_EQ(kLongBannerRows[0], border);
  EXPECT_EQ(kLongBannerRows[15], border);
  for (int r : {1, 7, 8, 10, 12, 14}) EXPECT_EQ(kLongBannerRows[r], blank) << "long row " << r + 1;
  EXPECT_EQ(kLongBannerRows[9], title);
  EXPECT_EQ(kShortBannerRows[0], border);
  EXPECT_EQ(kShortBannerRows[9], border);
  EXPECT_EQ(kShortBannerRows[1], blank);
  EXPECT_EQ(kShortBannerRows[7], blank);
  EXPECT_EQ(kShortBannerRows[8], title);
}

TEST(MakerBanner, ArtRowsAreSharedAndStayInsideTheirColumns) {
  for (int r = 2; r <= 6; ++r) {
    std::string_view row = kLongBannerRows[r];
    EXPECT_EQ(row, kShortBannerRows[r]);
    // Indexes 1 and 66 are columns 2 and 67, the blank margin inside the frame; the 64 columns
    // between them belong to the lettering.
    EXPECT_EQ(row[1], ' ');
    EXPECT_EQ(row[66], ' ');
    EXPECT_EQ(row.substr(2, 64).find_first_not_of(r == 2 ? " _" : " _|"), std::string_view::npos)
        << "art row " << r + 1 << ": " << row;
  }
}

TEST(MakerBanner, NoticeRowsAreCentred) {
  // The one-word credit stands on columns 33 and 34.
  std::string_view credit = kLongBannerRows[11];
  EXPECT_EQ(credit.substr(1, 31), std::string(31, ' '));
  EXPECT_NE(credit[32], ' ');
  EXPECT_NE(credit[33], ' ');
  // Index 34 is column 35: the 33 columns from there to column 67 must be blank, against 31 on the
  // left.
  EXPECT_EQ(credit.substr(34, 33), std::string(33, ' '));
  std::string_view authors = kLongBannerRows[13].substr(1, 66);
  std::size_t first = authors.find_first_not_of(' ');
  std::size_t last = authors.find_last_not_of(' ');
  // The left margin is first and the right one 65 - last. The larger comes first in the
  // subtraction because these are unsigned and would wrap below zero. One column of difference is
  // allowed, for a text of odd length.
  EXPECT_LE(first > 65 - last ? first - (65 - last) : (65 - last) - first, 1u);
}

TEST(MakerBanner, WrittenAtTheCursorWithAnEmptyLineUnder) {
  testing::LineConsole console("");
  // Text already on the line shows that the banner puts no line end ahead of its first row.
  console.io().WriteString("before");
  ShowShortBanner(console.io());
  std::string expected = "before";
  for (auto row : kShortBannerRows) expected += std::string(row) + "\r\n";
  expected += "\r\n";
  EXPECT_EQ(console.output(), expected);
}

}  // namespace
}  // namespace kestryn
