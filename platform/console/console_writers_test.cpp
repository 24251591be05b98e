// The console's character writers over the pure layers: the line
// programs' StreamConsole (glyphs, the clear through a GlyphSink) and the
// screen programs' ScreenTeletype.

#include <gtest/gtest.h>

#include <string>

#include "platform/console/screen_console.h"
#include "platform/console/stream_console.h"
#include "platform/screen/screen_model.h"
#include "platform/testing/byte_doubles.h"
#include "platform/text/glyphs.h"

namespace kestryn {
namespace {

// The program's own clear still reaches the terminal; the same bytes in the
// text do not.
TEST(StreamConsole, TheProgramsOwnClearPassesAGlyphSink) {
  StringSink out;
  GlyphSink sink(out, true);
  StreamConsole(sink, /*control_glyphs=*/true, /*utf8=*/true, /*can_clear=*/true).ClearScreen();
  sink.Write("\x1b[H\x1b[2J");
  EXPECT_EQ(out.text(), "\x1b[H\x1b[2J\u2190[H\u2190[2J");
}

// The line programs' echo of a control character: its glyph, in ASCII too.
TEST(StreamConsole, EchoesControlsAsGlyphsInEitherCharacterSet) {
  const struct {
    unsigned char c;
    bool utf8;
    const char* shown;
  } cases[] = {
      {27, true, "\u2190"}, {27, false, "<"},   {1, false, "?"},   {127, false, "?"},
      {30, false, "\r\n"},  {7, false, "\x07"}, {'x', false, "x"},
  };
  for (const auto& c : cases) {
    StringSink sink;
    StreamConsole console(sink, /*control_glyphs=*/true, c.utf8);
    console.PutChar(c.c);
    EXPECT_EQ(sink.text(), c.shown) << int(c.c) << (c.utf8 ? " utf8" : " ascii");
  }
}

TEST(ScreenTeletype, LineEndsWrapAndScrollAtRow24) {
  ScreenModel m;
  VideoServices v(m);
  ScreenTeletype tty(v);
  tty.ClearScreen();
  for (int i = 0; i < 25; ++i) {
    for (char c : "line " + std::to_string(i)) tty.PutChar(static_cast<unsigned char>(c));
    tty.PutChar(30);
  }
  // 25 line ends from row 0: the screen scrolled once, and row 24 is empty.
  EXPECT_EQ(m.RowText(0), "line 1");
  EXPECT_EQ(m.RowText(23), "line 24");
  EXPECT_EQ(m.RowText(24), "");
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_col(), 0);
  // A full row wraps onto the next.
  for (int i = 0; i < 82; ++i) tty.PutChar('z');
  EXPECT_EQ(m.RowText(23), std::string(80, 'z'));
  EXPECT_EQ(m.RowText(24), "zz");
  tty.PutChar(8);
  tty.PutChar('y');
  EXPECT_EQ(m.RowText(24), "zy");
  tty.PutChar('\t');
  tty.PutChar('t');
  EXPECT_EQ(m.RowText(24), "zy      t");
  tty.PutChar(7);
  EXPECT_EQ(m.bell_count(), 1u);
  EXPECT_EQ(m.RowText(24), "zy      t");
}

}  // namespace
}  // namespace kestryn
