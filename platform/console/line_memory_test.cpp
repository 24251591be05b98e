#include "platform/console/line_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/byte_doubles.h"

namespace kestryn {
namespace {

// What a line program shows again after a stop: the line it was on, and
// the prompt above it when the entry goes on a line of its own.
TEST(LineMemory, WritesTheCurrentLineAgainWithAPromptAbove) {
  const struct {
    const char* what;
    std::vector<std::string> writes;  // "|" marks a wait for a key
    std::string again;
  } cases[] = {
      {"a prompt and a partial entry", {"banner\r\n", "in> ", "|", "he", "|"}, "in> he"},
      {"a prompt in pieces", {"ban", "ner\r\nin", "> ", "|"}, "in> "},
      {"a prompt above an entry", {"banner\r\nENTER FILE\r\n", "|", "hel", "|"}, "ENTER FILE\r\nhel"},
      {"the entry ended", {"ENTER FILE\r\n", "|", "hello\r\n", "next> ", "|"}, "next> "},
      {"a clear", {"old\r\n", "\x1b[2J", "|"}, ""},
      {"nothing yet", {}, ""},
      {"several lines at once", {"a\r\nb\r\nc\r\n", "|"}, "c\r\n"},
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
    memory.WriteLineAgain();
    EXPECT_EQ(out.text().substr(shown), c.again) << c.what;
  }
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
    const std::size_t shown = out.text().size();
    memory.WriteLineAgain();
    const std::string again = out.text().substr(shown);
    EXPECT_LE(again.size(), 2 * LineMemory::kKept) << one_write;
    EXPECT_GE(again.size(), LineMemory::kKept - 3) << one_write;
    EXPECT_EQ(line.substr(line.size() - again.size()), again) << one_write;
    EXPECT_NE(static_cast<unsigned char>(again[0]) & 0xC0, 0x80) << "starts inside a character";
  }
}

}  // namespace
}  // namespace kestryn
