#include "filetools/dos_attributes.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

using testing::LocalTime;

// --- The value forms found in the wild

// A file server's blob, built byte by byte.
std::string Blob(std::string_view text, std::uint16_t version, std::uint32_t word, std::uint32_t flags = 1) {
  return testing::ServerDosAttrib(text, version, word, flags);
}

struct ParseCase {
  const char* what;
  std::string value;
  std::optional<std::uint16_t> word;
};

TEST(DosAttribValue, EveryFormIsRead) {
  const ParseCase cases[] = {
      {"text", "0x27", 0x27},
      {"text with NUL", std::string("0x6\0", 4), 0x06},
      {"zero", "0x0", 0x00},
      {"upper-case digits", "0x2A", 0x2A},
      {"upper-case X", "0X22", 0x22},
      {"word of 32 bits", "0x10020", 0x0020},
      {"empty", "", std::nullopt},
      {"no digits", "0x", std::nullopt},
      {"not hex", "0x2g", std::nullopt},
      {"decimal", "32", std::nullopt},
      {"blob v1", Blob("0x22", 1, 0x22), 0x22},
      {"blob v2", Blob("0x4", 2, 0x04), 0x04},
      {"blob v3", Blob("0x20", 3, 0x20), 0x20},
      {"blob v3, text trusted over a short record", Blob("0x2", 3, 0x2).substr(0, 8), 0x02},
      {"blob v4, empty text", Blob("", 4, 0x26), 0x26},
      {"blob v5, empty text", Blob("", 5, 0x02), 0x02},
      {"blob v5, word not valid", Blob("", 5, 0x02, 0x10), std::nullopt},
      {"blob of an unknown version", Blob("", 9, 0x02), std::nullopt},
      {"blob cut short", Blob("", 4, 0x26).substr(0, 10), std::nullopt},
      {"blob with levels that differ", std::string("\0\0\4\0\5\0\0\0\1\0\0\0\2\0\0\0", 16), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDosAttrib(c.value), c.word) << c.what;
  }
}

// Writing a word over a blob changes the attribute word (and the text where
// that holds one) and keeps every other byte, for each version read.
TEST(DosAttribValue, ABlobKeepsItsOtherFieldsWhenItsWordIsWritten) {
  struct Case {
    const char* what;
    std::string before;
    std::uint16_t word;
    std::optional<std::string> after;  // nothing: the value is left as it is
  };
  const Case cases[] = {
      {"v1", Blob("0x20", 1, 0x20), 0x02, Blob("0x02", 1, 0x02)},
      {"v2", Blob("0x20", 2, 0x20), 0x07, Blob("0x07", 2, 0x07)},
      {"v3", Blob("0x20", 3, 0x20), 0x21, Blob("0x21", 3, 0x21)},
      {"v4, empty text", Blob("", 4, 0x20), 0x02, Blob("", 4, 0x02)},
      {"v5, empty text", Blob("", 5, 0x26), 0x00, Blob("", 5, 0x00)},
      // Digits as many as before: nothing after the text moves.
      {"text of eight digits", Blob("0x00000020", 3, 0x20), 0x27, Blob("0x00000027", 3, 0x27)},
      {"upper-case X kept", Blob("0X22", 3, 0x22), 0x01, Blob("0X01", 3, 0x01)},
      // A longer text moves version, level and record to their alignments.
      {"text grows", Blob("0x0", 3, 0x00), 0x27, Blob("0x27", 3, 0x27)},
      {"text grows, v1", Blob("0x1", 1, 0x01), 0x22, Blob("0x22", 1, 0x22)},
      {"text that holds no word kept", Blob("junk", 4, 0x20), 0x02, Blob("junk", 4, 0x02)},
      // The word written is now valid; other flags stay. Version 2 has no
      // such flag.
      {"v5 word not yet valid", Blob("", 5, 0x02, 0x10), 0x22, Blob("", 5, 0x22, 0x11)},
      {"v2 flags as they were", Blob("", 2, 0x20, 0x10), 0x02, Blob("", 2, 0x02, 0x10)},
      {"bits above the DOS word cleared", Blob("", 4, 0x10020), 0x02, Blob("", 4, 0x02)},
      // Not a blob: the text form, as for no value at all.
      {"text form", "0x27", 0x02, "0x2"},
      {"text form with NUL, NUL kept", std::string("0x6\0", 4), 0x20, std::string("0x20\0", 5)},
      {"garbage", "hidden", 0x02, "0x2"},
      // Another program's record, of a form not known here: never replaced.
      {"unknown version", Blob("", 9, 0x02), 0x07, std::nullopt},
      {"unknown version after a text", Blob("0x2", 6, 0x02), 0x07, std::nullopt},
      {"levels that differ", std::string("\0\0\4\0\5\0\0\0\1\0\0\0\2\0\0\0", 16), 0x02, std::nullopt},
      {"cut short", Blob("", 4, 0x26).substr(0, 10), 0x02, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> got = UpdateDosAttrib(c.before, c.word);
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(UnknownDosAttribVersion(c.before).has_value(), !c.after.has_value());
    if (got) {
      EXPECT_EQ(ParseDosAttrib(*got), c.word);
    }
  }
  EXPECT_EQ(UnknownDosAttribVersion(Blob("", 9, 0x02)), 9u);
  EXPECT_EQ(UnknownDosAttribVersion(std::string("\0\7", 2)), 0u);
  EXPECT_EQ(UnknownDosAttribVersion("0x20"), std::nullopt);
  EXPECT_EQ(UpdateDosAttrib(std::nullopt, 0x21), "0x21");
}

TEST(DosAttribValue, WrittenAsPlainLowerCaseHex) {
  EXPECT_EQ(FormatDosAttrib(0x00), "0x0");
  EXPECT_EQ(FormatDosAttrib(0x07), "0x7");
  EXPECT_EQ(FormatDosAttrib(0x27), "0x27");
  EXPECT_EQ(FormatDosAttrib(0x2f), "0x2f");
}

// --- DOS date and time words

TEST(DosStamp, WordsStandForALocalTime) {
  struct Case {
    const char* what;
    DosStamp stamp;
    std::chrono::sys_seconds time;
  };
  const Case cases[] = {
      {"the zero date", {0, 0}, LocalTime(1980, 1, 1)},
      {"month 0 counts as January", {(3 << 9) | 7, 0}, LocalTime(1983, 1, 7)},
      {"day 0 counts as the first", {(3 << 9) | (5 << 5), 0}, LocalTime(1983, 5, 1)},
      {"seconds in twos", {(44 << 9) | (3 << 5) | 9, (13 << 11) | (45 << 5) | 15}, LocalTime(2024, 3, 9, 13, 45, 30)},
      {"the last one", {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}, LocalTime(2107, 12, 31, 23, 59, 58)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TimeOfDosStamp(c.stamp), c.time);
  }
}

TEST(DosStamp, ATimeReadsAsItsWordsAndBack) {
  struct Case {
    std::chrono::sys_seconds time;
    DosStamp stamp;
    std::chrono::sys_seconds back;  // to the even second below
  };
  const Case cases[] = {
      {LocalTime(1980, 1, 1), {(1 << 5) | 1, 0}, LocalTime(1980, 1, 1)},
      {LocalTime(1999, 12, 31, 23, 59, 59),
       {(19 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
       LocalTime(1999, 12, 31, 23, 59, 58)},
      {LocalTime(2024, 3, 9, 13, 45, 31),
       {(44 << 9) | (3 << 5) | 9, (13 << 11) | (45 << 5) | 15},
       LocalTime(2024, 3, 9, 13, 45, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.time_since_epoch().count());
    EXPECT_EQ(DosStampOf(c.time), c.stamp);
    EXPECT_EQ(TimeOfDosStamp(c.stamp), c.back);
  }
}

}  // namespace
}  // namespace kestryn
