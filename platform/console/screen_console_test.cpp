/*
 * Checks the decisions made before a screen program draws: which refusal it gives, how that is
 * worded and how wide it is, and whether the mouse may be asked for. It also checks when a line
 * program's clear reaches the output. The functions tested for this take the terminal's state as
 * arguments, so the tables can describe terminals that are not there, and the clear is read back
 * from a StringSink. Several tests stream a case's label into the expectation, so that a failure
 * names its row.
 */
#include "platform/console/screen_console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/console/console_session.h"
#include "platform/console/stream_console.h"
#include "platform/testing/byte_doubles.h"

namespace kestryn {
namespace {

// Empty when every line of a message ends in a line end and fits 79
// columns (an 80-column terminal wraps none of them), else the first that
// does not.
std::string LineTooLong(const std::string &message) {
  // The empty test must come first, as back() needs at least one character. The prefix keeps the
  // result from being empty, so an empty message fails too.
  if (message.empty() || message.back() != '\n') return "no line end at the end: " + message;
  // getline drops the line end, so only the text is measured: 79 characters pass and 80 fail.
  // Bytes stand for columns here, which holds for ASCII text.
  std::istringstream in(message);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 79) return line;
  return {};
}

// The cases cover one side short, both sides short, and the singular wording. At 20 rows by 70
// columns the advice is 24 - 20 = 4 rows and 80 - 70 = 10 columns; at 30 by 60 the row difference
// is negative, so only columns are named.
TEST(ScreenConsole, ASmallTerminalIsToldTheSizeNeededTheSizeSeenAndWhatToChange) {
  const struct {
    // Rows come first, in the order of TerminalTooSmallMessage's parameters, though the text names
    // columns first.
    int rows, cols;
    const char *seen;
    const char *change;
  } cases[] = {
      {23, 80, "80 columns and 23 rows", "Make the window one row taller.\n"},
      {20, 70, "70 columns and 20 rows", "Make the window 4 rows taller and 10 columns wider.\n"},
      {24, 79, "79 columns and 24 rows", "Make the window one column wider.\n"},
      {30, 60, "60 columns and 30 rows", "Make the window 20 columns wider.\n"},
      {1, 1, "one column and one row", "Make the window 23 rows taller and 79 columns wider.\n"},
  };
  for (const auto &c : cases) {
    const std::string m = TerminalTooSmallMessage(c.rows, c.cols);
    EXPECT_EQ(m, std::string("needs a terminal of at least 80 "
                             "columns and 24 rows.\n") +
                     "This one has " + c.seen + ".\n" + c.change);
  }
}

// As the user reads them: every line after the longest program name.
TEST(ScreenConsole, EveryRefusalFitsSeventyNineColumns) {
  // "filewright: " takes 12 columns, which leaves 67 for the message itself.
  const auto named = [](const std::string &m) { return NamedLines("filewright", m); };
  // The sizes lie on both sides of each change in digit count and of the 24 and 80 limits, where
  // the wording or its length changes.
  for (int rows : {0, 1, 9, 10, 23, 24, 99, 100, 9999})
    for (int cols : {0, 1, 9, 10, 79, 80, 99, 100, 9999})
      EXPECT_EQ(LineTooLong(named(TerminalTooSmallMessage(rows, cols))), "") << rows << "x" << cols;
  // An unset TERM is passed as "", because a string_view cannot be made from a null pointer;
  // ScreenRefusalFor makes the same change.
  for (const char *term : {"", "dumb"}) EXPECT_EQ(LineTooLong(named(TerminalTypeMessage(term))), "") << term;
  EXPECT_EQ(LineTooLong(named(OutputNotTerminalMessage())), "");
  // The first line end is also the last character, so there can be no second line.
  EXPECT_EQ(OutputNotTerminalMessage().find('\n'), OutputNotTerminalMessage().size() - 1) << "one line";
  // This line is measured without a program name, and is given a line end because LineTooLong
  // insists on one.
  EXPECT_EQ(LineTooLong(TerminalRenderer::TooSmallLine(23, 80) + "\n"), "");
}

TEST(ScreenConsole, ATerminalTypeMustPlaceTheCursor) {
  const struct {
    const char *term;
    bool usable;
  } cases[] = {{nullptr, false},        {"", false},    {"dumb", false}, {"xterm-256color", true},
               {"tmux-256color", true}, {"linux", true}};
  // The label replaces a null pointer, which must not be streamed as a string.
  for (const auto &c : cases) EXPECT_EQ(TerminalTypeUsable(c.term), c.usable) << (c.term ? c.term : "unset");
  EXPECT_EQ(TerminalTypeMessage("dumb"),
            "needs a terminal that can place the cursor; TERM is "
            "\"dumb\".\n"
            "Set TERM to your terminal's type (for instance xterm-256color).\n");
  EXPECT_NE(TerminalTypeMessage("").find("TERM is not set."), std::string::npos);
}

// Every line of a refusal names the program, as every other error line does.
TEST(ScreenConsole, EveryLineOfARefusalStartsWithTheProgramsName) {
  EXPECT_EQ(NamedLines("scrivo3", "needs a terminal.\nThis one has none.\n"),
            "scrivo3: needs a terminal.\nscrivo3: This one has none.\n");
  // With no line end found, the cut falls at the end of the text: min(npos, 10) + 1 takes all 11
  // characters, and no line end is added.
  EXPECT_EQ(NamedLines("scrivo3", "no line end"), "scrivo3: no line end");
  // Empty text never enters the loop, so no lone prefix comes out.
  EXPECT_EQ(NamedLines("scrivo3", ""), "");
  EXPECT_EQ(NamedLines("filewright", OutputNotTerminalMessage()),
            "filewright: needs standard output to be a terminal, not a file or a pipe.\n");
}

// Which refusal, if any, a screen program gives for what it starts with.
TEST(ScreenConsole, RefusesWhereItCannotDraw) {
  enum class Says { kNothing, kOutput, kType, kSize };
  // Exactly the smallest size allowed; the limits are compared with <, so it still fits.
  const std::optional<TerminalSize> fits = TerminalSize{24, 80};
  const std::optional<TerminalSize> short_one = TerminalSize{23, 80};
  // The rows also fix the order of the checks: output to a file under TERM=dumb is refused for the
  // output, not the type, and a script is let through before TERM or the size is looked at.
  const struct {
    const char *what;
    ScreenConditions conditions;
    Says says;
  } cases[] = {
      {"a terminal of 80x24", {true, true, "xterm", fits}, Says::kNothing},
      {"a terminal of 80x25", {true, true, "xterm", TerminalSize{25, 80}}, Says::kNothing},
      {"a terminal of 80x23", {true, true, "xterm", short_one}, Says::kSize},
      {"a terminal of 79x24", {true, true, "xterm", TerminalSize{24, 79}}, Says::kSize},
      {"TERM=dumb", {true, true, "dumb", fits}, Says::kType},
      {"TERM unset", {true, true, nullptr, fits}, Says::kType},
      {"keys from the terminal, output to a file", {true, false, "xterm", std::nullopt}, Says::kOutput},
      {"the same under TERM=dumb", {true, false, "dumb", std::nullopt}, Says::kOutput},
      {"keys and output both streams (a script)", {false, false, "xterm", std::nullopt}, Says::kNothing},
      {"a script under TERM=dumb", {false, false, "dumb", std::nullopt}, Says::kNothing},
      {"keys from a pipe, output to a terminal", {false, true, "xterm", fits}, Says::kNothing},
      {"keys from a pipe, a short terminal", {false, true, "xterm", short_one}, Says::kSize},
  };
  for (const auto &c : cases) {
    const std::optional<std::string> refusal = ScreenRefusalFor(c.conditions);
    switch (c.says) {
      case Says::kNothing: EXPECT_EQ(refusal, std::nullopt) << c.what; break;
      case Says::kOutput: EXPECT_EQ(refusal, OutputNotTerminalMessage()) << c.what; break;
      // The kType rows have either "dumb" or no TERM, and this rebuilds just those two; a row with
      // another unusable type needs this changed as well.
      case Says::kType: EXPECT_EQ(refusal, TerminalTypeMessage(c.conditions.term ? "dumb" : "")) << c.what; break;
      case Says::kSize:
        // Every kSize row must carry a size, since it is read here without a check.
        EXPECT_EQ(refusal, TerminalTooSmallMessage(c.conditions.size->rows, c.conditions.size->cols)) << c.what;
        break;
    }
  }
}

// A line program's clear goes out only to a terminal that can place the
// cursor; a file, a pipe or a dumb terminal gets the text alone.
TEST(StreamConsole, ClearsOnlyWhereTheScreenCanBeCleared) {
  const struct {
    bool output_is_terminal;
    const char *term;
    bool clears;
  } cases[] = {
      {true, "xterm-256color", true},   {true, "dumb", false},   {true, "", false}, {true, nullptr, false},
      {false, "xterm-256color", false}, {false, nullptr, false},
  };
  for (const auto &c : cases) {
    const bool can_clear = ScreenCanBeCleared(c.output_is_terminal, c.term);
    EXPECT_EQ(can_clear, c.clears) << c.output_is_terminal << " " << (c.term ? c.term : "unset");
    StringSink sink;
    StreamConsole console(sink, /*control_glyphs=*/c.output_is_terminal,
                          /*utf8=*/true, can_clear);
    console.ClearScreen();
    // A character after the clear shows that a dropped clear does not hold back the text that
    // follows.
    console.PutChar('x');
    // The cursor goes home before the erase, as the erase alone would leave it where it stood.
    EXPECT_EQ(sink.text(), c.clears ? "\x1b[H\x1b[2Jx" : "x");
  }
}

// The menus ask for mouse reports only with keys and output at a terminal
// that can place the cursor, and not when the user says KESTRYN_MOUSE=0.
TEST(ScreenConsole, TheMouseOnlyAtATerminalAndUnlessTurnedOff) {
  // Only the exact text "0" turns the mouse off, so an empty setting still allows it. Keys from a
  // pipe rule it out even with output at a terminal, a case in which ScreenRefusalFor still lets
  // the program draw.
  const struct {
    const char *what;
    MouseConditions conditions;
    bool allowed;
  } cases[] = {
      {"a terminal", {true, true, "xterm", nullptr}, true},
      {"KESTRYN_MOUSE=1", {true, true, "xterm", "1"}, true},
      {"KESTRYN_MOUSE empty", {true, true, "xterm", ""}, true},
      {"KESTRYN_MOUSE=0", {true, true, "xterm", "0"}, false},
      {"keys from a pipe", {false, true, "xterm", nullptr}, false},
      {"output to a file (a script)", {false, false, "xterm", nullptr}, false},
      {"output elsewhere", {true, false, "xterm", nullptr}, false},
      {"TERM=dumb", {true, true, "dumb", nullptr}, false},
      {"TERM unset", {true, true, nullptr, nullptr}, false},
  };
  for (const auto &c : cases) EXPECT_EQ(MenuMouseAllowed(c.conditions), c.allowed) << c.what;
}

}  // namespace
}  // namespace kestryn
