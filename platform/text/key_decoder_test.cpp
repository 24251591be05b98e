/*
 * Feeds terminal byte strings to KeyDecoder and compares the key and mouse events that come out.
 * The large table runs through DecodeKeys, which ends its input with a timeout, so a trailing Esc
 * is settled there. The other two tests drive the decoder byte by byte, because they look at its
 * state between bytes: whether it is pending, and how much memory it holds.
 */
#include "platform/text/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestryn {
namespace {

// Events are compared as text so that a mismatch can be read in the test's output: a left press at
// row 4, column 11 is "{0,0 mouse 1/0 r4c11}". The text field is not written, so a difference
// there alone goes unnoticed.
std::string Show(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& k : keys) {
    s += '{';
    s += std::to_string(k.ch);
    s += ',';
    s += std::to_string(k.scan);
    if (k.is_mouse()) {
      s += " mouse " + std::to_string(k.mouse.kind) + "/" + std::to_string(k.mouse.button) + " r" +
           std::to_string(k.mouse.row) + "c" + std::to_string(k.mouse.col);
    }
    s += '}';
  }
  return s;
}

// An empty keys list means that the bytes must be swallowed without an event. The bytes are a
// std::string so that they can hold a NUL.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<KeyEvent> keys;
};

// A key without a character: ch stays 0 and the scan code alone tells which key it is.
constexpr KeyEvent Ext(std::uint8_t s) { return KeyEvent{0, s}; }
constexpr KeyEvent Ch(std::uint8_t c) { return KeyEvent{c, 0}; }
// Takes the row first and counts from 0, while a report sends the column first and counts from 1:
// ESC [ < 0 ; 12 ; 5 M is row 4, column 11.
constexpr KeyEvent Mouse(MouseReport::Kind kind, int row, int col, std::uint8_t button = 0) {
  return KeyEvent{0, 0, 0, MouseReport{kind, button, row, col}};
}

TEST(KeyDecoder, ByteSequencesToKeyEvents) {
  // In the older mouse form each byte is 32 past its value: a space is button code 0, '!' is
  // column or row 1, and '#' is code 3, a release. In the SGR form 64 and 65 are the wheel bit
  // with 0 for up and 1 for down, and 32 marks a motion. Ctrl-Up brings the parameters "1;5",
  // which are neither empty nor "1", so its final A is not taken for Up. Rows with a plain key
  // after a sequence show that decoding has returned to the ground state.
  const Case cases[] = {
      // Cursor keys, CSI and SS3.
      {"Up CSI", "\x1b[A", {Ext(72)}},
      {"Up SS3", "\x1bOA", {Ext(72)}},
      {"Down CSI", "\x1b[B", {Ext(80)}},
      {"Down SS3", "\x1bOB", {Ext(80)}},
      {"Right CSI", "\x1b[C", {Ext(77)}},
      {"Right SS3", "\x1bOC", {Ext(77)}},
      {"Left CSI", "\x1b[D", {Ext(75)}},
      {"Left SS3", "\x1bOD", {Ext(75)}},
      {"Home CSI H", "\x1b[H", {Ext(71)}},
      {"Home SS3", "\x1bOH", {Ext(71)}},
      {"Home 1~", "\x1b[1~", {Ext(71)}},
      {"Home 7~", "\x1b[7~", {Ext(71)}},
      {"End CSI F", "\x1b[F", {Ext(79)}},
      {"End SS3", "\x1bOF", {Ext(79)}},
      {"End 4~", "\x1b[4~", {Ext(79)}},
      {"End 8~", "\x1b[8~", {Ext(79)}},
      {"Up CSI 1 A", "\x1b[1A", {Ext(72)}},
      {"Insert", "\x1b[2~", {Ext(82)}},
      {"Delete", "\x1b[3~", {Ext(83)}},
      {"PgUp", "\x1b[5~", {Ext(73)}},
      {"PgDn", "\x1b[6~", {Ext(81)}},
      // Function keys.
      {"F1 SS3", "\x1bOP", {Ext(59)}},
      {"F2 SS3", "\x1bOQ", {Ext(60)}},
      {"F3 SS3", "\x1bOR", {Ext(61)}},
      {"F4 SS3", "\x1bOS", {Ext(62)}},
      {"F1 CSI P", "\x1b[P", {Ext(59)}},
      {"F4 CSI S", "\x1b[S", {Ext(62)}},
      {"F1 11~", "\x1b[11~", {Ext(59)}},
      {"F4 14~", "\x1b[14~", {Ext(62)}},
      {"F5", "\x1b[15~", {Ext(63)}},
      {"F6", "\x1b[17~", {Ext(64)}},
      {"F7", "\x1b[18~", {Ext(65)}},
      {"F8", "\x1b[19~", {Ext(66)}},
      {"F9", "\x1b[20~", {Ext(67)}},
      {"F10", "\x1b[21~", {Ext(68)}},
      {"F11", "\x1b[23~", {Ext(133)}},
      {"F12", "\x1b[24~", {Ext(134)}},
      {"F1 Linux console", "\x1b[[A", {Ext(59)}},
      {"F5 Linux console", "\x1b[[E", {Ext(63)}},
      {"Shift-Tab", "\x1b[Z", {Ext(15)}},
      // Plain keys.
      {"letters", "aZ", {Ch('a'), Ch('Z')}},
      {"CR is Enter", "\r", {{13, 28}}},
      {"LF is Enter", "\n", {{13, 28}}},
      {"CR LF is one Enter", "\r\n", {{13, 28}}},
      {"LF LF is two", "\n\n", {{13, 28}, {13, 28}}},
      {"erase key 127", "\x7f", {{8, 14}}},
      {"Backspace 8", "\b", {{8, 14}}},
      {"Tab", "\t", {{9, 15}}},
      {"NUL is Ctrl-@", std::string(1, '\0'), {Ext(3)}},
      {"Ctrl-C is a byte here", "\x03", {Ch(3)}},
      {"keypad Enter", "\x1bOM", {{13, 28}}},
      // Esc.
      {"lone Esc", "\x1b", {{27, 1}}},
      {"Esc then a letter", "\x1bx", {{27, 1}, Ch('x')}},
      {"Esc Esc", "\x1b\x1b", {{27, 1}, {27, 1}}},
      // Unknown sequences are swallowed whole, with nothing left over.
      {"Ctrl-Up", "\x1b[1;5A", {}},
      {"Shift-F5", "\x1b[15;2~", {}},
      {"unknown tilde", "\x1b[99~", {}},
      // Mouse reports are events of their own (the reader drops them for
      // whoever does not ask).
      {"X10 mouse", "\x1b[M !!", {Mouse(MouseReport::kPress, 0, 0)}},
      {"SGR mouse", "\x1b[<0;12;5M", {Mouse(MouseReport::kPress, 4, 11)}},
      {"SGR mouse release", "\x1b[<0;12;5m", {Mouse(MouseReport::kRelease, 4, 11)}},
      {"SGR middle button", "\x1b[<1;80;25M", {Mouse(MouseReport::kPress, 24, 79, 1)}},
      {"SGR wheel",
       "\x1b[<64;1;2M\x1b[<65;1;2M",
       {Mouse(MouseReport::kWheelUp, 1, 0), Mouse(MouseReport::kWheelDown, 1, 0)}},
      {"SGR motion dropped", "\x1b[<32;1;2M", {}},
      {"SGR with two fields dropped", "\x1b[<0;1M", {}},
      {"SGR with another final dropped", "\x1b[<0;1;1~", {}},
      {"SGR marker later dropped", "\x1b[0<;1;1M", {}},
      {"focus in", "\x1b[I", {}},
      {"focus out", "\x1b[O", {}},
      {"private mode report", "\x1b[?1;2c", {}},
      {"bracketed paste start", "\x1b[200~", {}},
      {"unknown SS3", "\x1bOx", {}},
      {"Shift-F1 SS3 with a modifier", "\x1bO2P", {}},
      {"Shift-F2 SS3 1;2", "\x1bO1;2Qz", {Ch('z')}},
      {"unknown then a key", "\x1b[1;5Aq\x1b[B", {Ch('q'), Ext(80)}},
      {"mouse then Enter", "\x1b[M#!!\r", {Mouse(MouseReport::kRelease, 0, 0), {13, 28}}},
      {"Esc then a letter, at once", "\x1bkb", {{27, 1}, Ch('k'), Ch('b')}},
      {"Esc then a digit",
       "\x1b"
       "1",
       {{27, 1}, Ch('1')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(DecodeKeys(c.bytes)), Show(c.keys)) << c.what;
}

TEST(KeyDecoder, EscIsSettledOnlyByTheTimeout) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.Feed(27, out);
  EXPECT_TRUE(out.empty());
  // Pending is what tells a reader to wait for the rest with a time limit.
  EXPECT_TRUE(d.Pending());
  d.Timeout(out);
  EXPECT_EQ(Show(out), Show({{27, 1}}));
  EXPECT_FALSE(d.Pending());
  // A sequence cut short by the timeout is dropped, not turned into letters.
  out.clear();
  for (char ch : std::string("\x1b[1;")) d.Feed(static_cast<std::uint8_t>(ch), out);
  d.Timeout(out);
  // Had the timeout left the sequence open, this A would have ended it as its final byte and been
  // swallowed.
  d.Feed('A', out);
  EXPECT_EQ(Show(out), Show({Ch('A')}));
}

// Sequences that never end, or run past any real key, in both CSI and SS3
// forms: the decoder keeps no more than a real key needs, drops the
// sequence, and the key after it decodes.
TEST(KeyDecoder, OverlongSequencesAreDroppedInBoundedMemory) {
  const std::string endless(10'000'000, '1');
  // The 33rd parameter byte marks a CSI sequence as odd, and its final byte then yields nothing.
  // In the first row no final comes: the next Esc breaks the sequence off and is handed back in,
  // so it starts the Up key. An SS3 sequence is dropped for having parameters at all. In the last
  // row 32 zeros fill the limit and the 1 is the byte too many.
  const Case cases[] = {
      {"CSI digits, then a key", "\x1b[" + endless + "\x1b[A", {Ext(72)}},
      {"CSI digits with a final", "\x1b[" + endless + "~x", {Ch('x')}},
      {"CSI separators", "\x1b[" + std::string(1'000'000, ';') + "Ax", {Ch('x')}},
      {"SS3 digits", "\x1bO" + endless + "Px", {Ch('x')}},
      {"a real key one byte past the limit", "\x1b[" + std::string(KeyDecoder::kMaxParams, '0') + "1~x", {Ch('x')}},
  };
  for (const Case& c : cases) {
    KeyDecoder d(/*utf8=*/true);
    std::vector<KeyEvent> out;
    std::size_t most = 0;
    for (char ch : c.bytes) {
      d.Feed(static_cast<std::uint8_t>(ch), out);
      // Sampled after every byte, since the peak matters and not what is left at the end.
      most = std::max(most, d.held_bytes());
    }
    d.Timeout(out);
    // held_bytes() is the string's capacity, which may grow beyond the 32 bytes kept; the bound of
    // 128 leaves room for that, yet is far below the length of the long inputs.
    EXPECT_LE(most, 4 * KeyDecoder::kMaxParams) << c.what;
    EXPECT_EQ(Show(out), Show(c.keys)) << c.what;
  }
}

}  // namespace
}  // namespace kestryn
