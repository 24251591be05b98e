#include "platform/console/screen_console.h"

#include <gtest/gtest.h>

namespace kestryn {
namespace {

TEST(ScreenConsole, ASmallTerminalIsToldTheSizeSeenAndWhatToChange) {
  const struct {
    int rows, cols;
    const char* change;
  } cases[] = {
      {24, 80, "Make the window one row taller.\n"},
      {20, 70, "Make the window 5 rows taller and 10 columns wider.\n"},
      {25, 79, "Make the window one column wider.\n"},
      {30, 60, "Make the window 20 columns wider.\n"},
  };
  for (const auto& c : cases) {
    const std::string m = TerminalTooSmallMessage(c.rows, c.cols);
    EXPECT_EQ(m, "This program needs a terminal of at least 80 columns and 25 rows; this one has " +
                     std::to_string(c.cols) + " columns and " + std::to_string(c.rows) + " rows.\n" + c.change);
  }
}

TEST(ScreenConsole, ATerminalTypeMustPlaceTheCursor) {
  const struct {
    const char* term;
    bool usable;
  } cases[] = {{nullptr, false},        {"", false},    {"dumb", false}, {"xterm-256color", true},
               {"tmux-256color", true}, {"linux", true}};
  for (const auto& c : cases) EXPECT_EQ(TerminalTypeUsable(c.term), c.usable) << (c.term ? c.term : "unset");
  EXPECT_NE(TerminalTypeMessage("dumb").find("TERM is \"dumb\""), std::string::npos);
  EXPECT_NE(TerminalTypeMessage("").find("TERM is not set"), std::string::npos);
}

}  // namespace
}  // namespace kestryn
