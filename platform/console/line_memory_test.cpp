#include "platform/console/line_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/byte_doubles.h"

namespace kestryn {
namespace {

// What a line program shows again after a stop: the step of the dialogue it
// waits in, a menu whole or a prompt with what was typed after it.
TEST(LineMemory, WritesTheStepItWaitsInAgain) {
  const std::string box = "*****\r\n* a *\r\n* q *\r\n*****\r\n";
  const struct {
    const char* what;
    std::vector<std::string> writes;  // "|" marks a wait for a key
    std::string again;
  } cases[] = {
      {"a prompt and a partial entry", {"in> ", "|", "he", "|"}, "in> he"},
      {"a prompt in pieces", {"ban", "ner\r\n\r\nin", "> ", "|"}, "in> "},
      {"a prompt above an entry", {"\r\nENTER FILE\r\n", "|", "hel", "|"}, "ENTER FILE\r\nhel"},
      {"the entry ended", {"ENTER FILE\r\n", "|", "hello\r\n", "next> ", "|"}, "next> "},
      {"a menu box after an empty line", {"report\r\n", "\r\n" + box, "|"}, box},
      {"a menu after the key that chose it",
       {"old menu\r\n -->", "|", "d\r\n", "Run:\r\n d - one\r\n", "|"},
       "Run:\r\n d - one\r\n"},
      {"a menu and its prompt", {"\r\n\r\n" + box + " -->", "|"}, box + " -->"},
      {"the menu's key typed", {"\r\n" + box + " -->", "|", "x", "|"}, box + " -->x"},
      {"a clear", {"old\r\n", "\x1b[2J", "|"}, ""},
      {"nothing yet", {}, ""},
  };
  for (const auto& c : cases) {
    StringSink out;
    LineMemory memory(out);
    for (const std::string& w : c.writes) {
      if (w == "|")
        memory.NoteWait();
      else if (w.starts_with("\x1b"))
        memory.WriteControl(w);
      else
        memory.Write(w);
    }
    const std::size_t shown = out.text().size();
    memory.WriteAgain();
    EXPECT_EQ(out.text().substr(shown), c.again) << c.what;
  }
}

// A step longer than a screen: only its last lines, so that what comes
// again never scrolls its own start away.
TEST(LineMemory, KeepsAtMostTheLastLinesOfALongStep) {
  StringSink out;
  LineMemory memory(out);
  std::string want;
  for (int i = 0; i < 40; ++i) {
    const std::string line = "row " + std::to_string(i) + "\r\n";
    memory.Write(line);
    if (i >= 40 - LineMemory::kMaxLines) want += line;
  }
  memory.Write("-->");
  memory.NoteWait();
  const std::size_t shown = out.text().size();
  memory.WriteAgain();
  EXPECT_EQ(out.text().substr(shown), want + "-->");
}

// Whether the last line shown holds text, as an ending needs to know where
// the cursor goes: told after the flush that makes it so.
TEST(LineMemory, SaysWhenTheLastLineIsOpen) {
  StringSink out;
  LineMemory memory(out);
  std::vector<bool> told;
  memory.SetOnLineOpen([&told](bool open) { told.push_back(open); });
  memory.Write("menu\r\n -->");
  EXPECT_TRUE(told.empty()) << "before the flush";
  memory.Flush();
  memory.Write("x");
  memory.Flush();
  memory.Write("\r\n");
  memory.Flush();
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

// A line of any length (a converter's output shown as it is written) is
// kept as its last part, from the start of a character: memory stays small.
TEST(LineMemory, KeepsTheEndOfALongLine) {
  std::string piece;
  for (int i = 0; i < 100; ++i) piece += "x\xC3\xA9";  // x and a two-byte character
  for (const bool one_write : {true, false}) {
    StringSink out;
    LineMemory memory(out);
    memory.Write("prompt\r\n");
    std::string line;
    for (int i = 0; i < 10000; ++i) line += piece;
    if (one_write) {
      memory.Write(line);
    } else {
      for (int i = 0; i < 10000; ++i) memory.Write(piece);
    }
    EXPECT_FALSE(memory.AtLineStart());
    const std::size_t shown = out.text().size();
    memory.WriteAgain();
    const std::string again = out.text().substr(shown);
    EXPECT_LE(again.size(), 2 * LineMemory::kKept) << one_write;
    EXPECT_GE(again.size(), LineMemory::kKept - 3) << one_write;
    EXPECT_EQ(line.substr(line.size() - again.size()), again) << one_write;
    EXPECT_NE(static_cast<unsigned char>(again[0]) & 0xC0, 0x80) << "starts inside a character";
  }
}

}  // namespace
}  // namespace kestryn
