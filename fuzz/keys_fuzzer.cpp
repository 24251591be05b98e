// The key decoder, the key reader under the keyboard (in terminal and in
// pipe mode, for the menus with the mouse too) and under the line reader of
// the programs that leave editing to the terminal, on any bytes. Each is
// checked against a plain model of what its interface promises.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "platform/console/keyboard.h"
#include "platform/console/line_input.h"
#include "platform/testing/doubles.h"
#include "platform/text/byte_streams.h"
#include "platform/text/cp437.h"
#include "platform/text/key_decoder.h"
#include "platform/text/program_exit.h"
#include "platform/text/utf8.h"

namespace {

using kestryn::ByteSource;
using kestryn::ConsoleKey;
using kestryn::Keyboard;
using kestryn::KeyDecoder;
using kestryn::KeyEvent;
using kestryn::LineInput;
using kestryn::MouseReport;
using kestryn::ProgramExit;
using kestryn::ScriptedBytes;
using kestryn::TestLineInput;
using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Escaped;
using kestryn::fuzz::Fail;

// A check on one input: the input is escaped for the report only when the
// check fails, so that checks made per byte or per key stay linear.
void CheckOn(bool ok, std::string_view what, std::string_view input) {
  if (!ok) Fail(what, Escaped(input));
}

// --- Models.

// A byte that is not part of an escape sequence, as the decoder reports it.
KeyEvent PlainKey(std::uint8_t b) {
  switch (b) {
    case 13:
    case 10: return {13, 28};
    case 8:
    case 127: return {8, 14};
    case 9: return {9, 15};
    case 0: return {0, kestryn::scan::kNul};
    default: return {b, 0};
  }
}

std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& k : keys) {
    s += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan);
    if (k.text != 0) s += " U+" + std::to_string(static_cast<unsigned long>(k.text));
    if (k.is_mouse())
      s += " mouse" + std::to_string(k.mouse.kind) + " r" + std::to_string(k.mouse.row) + "c" +
           std::to_string(k.mouse.col);
    s += ")";
  }
  return s;
}

// The UTF-8 character at the start of s, in its shortest form and within
// Unicode (no surrogates), and its length; 0 when s does not start with one.
std::size_t Utf8Char(std::string_view s, char32_t& u) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t n = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0 || n > s.size()) return 0;
  u = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    u = (u << 6) | (b & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < kLeast[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return n;
}

// The key of a character beyond ASCII: its code page 437 code, '#' where
// code page 437 has none; the character carried along.
KeyEvent CharKey(char32_t u) {
  for (int c = 128; c < 256; ++c)
    if (kestryn::Cp437ToUnicode(static_cast<std::uint8_t>(c)) == u) return {static_cast<std::uint8_t>(c), 0, u};
  return {'#', 0, u};
}

// What the decoder must do with any bytes: report no key that is nothing
// (character and scan code both 0, and no mouse report), give a mouse
// report only a cell on a screen (row and column from 0), hold no more than
// a bounded sequence,
// settle every sequence on a timeout, and pass bytes that hold no Esc
// through as plain keys (CR LF as one Enter unless join_cr_lf is off); with
// utf8, a whole UTF-8 character is one key and the bytes of a broken one are
// keys as they stand.
void CheckDecoder(const std::string& bytes, bool utf8, bool join_cr_lf) {
  KeyDecoder decoder(utf8, join_cr_lf);
  std::vector<KeyEvent> keys;
  for (unsigned char b : bytes) {
    decoder.Feed(b, keys);
    CheckOn(decoder.held_bytes() <= 4 * KeyDecoder::kMaxParams, "decoder holds an unbounded sequence", bytes);
  }
  decoder.Timeout(keys);
  CheckOn(!decoder.Pending(), "decoder still inside a sequence after the timeout", bytes);
  for (const KeyEvent& k : keys) {
    CheckOn(k.ch != 0 || k.scan != 0 || k.is_mouse(), "decoder gave an empty key", bytes);
    if (k.is_mouse()) {
      CheckOn(k.ch == 0 && k.scan == 0 && k.text == 0, "decoder gave a mouse report with a key", bytes);
      CheckOn(k.mouse.row >= 0 && k.mouse.col >= 0, "decoder gave a mouse report off the screen", bytes);
    }
  }

  if (bytes.find('\x1b') != std::string::npos) return;
  std::vector<KeyEvent> want;
  bool after_cr = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char32_t u = 0;
    if (const std::size_t n = utf8 ? Utf8Char(std::string_view(bytes).substr(i), u) : 0) {
      want.push_back(CharKey(u));
      i += n - 1;
      after_cr = false;
      continue;
    }
    if (!(b == 10 && after_cr)) want.push_back(PlainKey(b));
    after_cr = join_cr_lf && b == 13;
  }
  if (keys != want)
    Fail("decoder changed plain bytes",
         Escaped(bytes) + "\n    got " + Describe(keys) + "\n    want " + Describe(want));
}

// The keys a keyboard reads, until the program is ended, with the code it
// ended with. A keyboard that goes on giving keys after its input is over is
// a fault: a program would spin for ever.
template <typename Key, typename Read>
std::pair<std::vector<Key>, int> ReadAll(std::size_t limit, Read read) {
  std::vector<Key> keys;
  try {
    while (keys.size() <= limit) keys.push_back(read());
  } catch (const ProgramExit& e) {
    return {keys, e.code};
  }
  Fail("keyboard did not end the program after its input ended");
}

struct WantKey {
  int code;
  bool extended;
  std::uint8_t scan;
  bool end;
  char32_t text = 0;
  bool operator==(const WantKey&) const = default;
};

WantKey From(const ConsoleKey& k) { return {k.code, k.extended, k.scan, k.end_of_input, k.text}; }

std::string Describe(const std::vector<WantKey>& keys) {
  std::string s;
  for (const WantKey& k : keys) {
    s += "(" + std::to_string(k.code) + (k.extended ? "x" + std::to_string(k.scan) : "") + (k.end ? " end" : "") +
         (k.text != 0 ? " U+" + std::to_string(static_cast<unsigned long>(k.text)) : "") + ")";
  }
  return s;
}

// The keys the DOS console convention gives, from the decoded keys (terminal)
// or the bytes (pipe); cut short at a Ctrl-C. The end of the input is no
// key: the read that finds it ends the program.
std::vector<WantKey> ConsoleModel(const std::vector<KeyEvent>& decoded, bool& interrupted) {
  std::vector<WantKey> want;
  interrupted = false;
  for (const KeyEvent& k : decoded) {
    if (k.ch == 3) {
      interrupted = true;
      return want;
    }
    if (k.ch == 13)
      want.push_back({30, false, 0, false});
    else if (k.ch == 0 && k.scan == kestryn::scan::kDelete)
      want.push_back({127, false, 0, false});
    else if (k.ch == 0)
      want.push_back({0, true, k.scan, false});
    else
      want.push_back({k.ch, false, 0, false, k.text});
  }
  return want;
}

// The decoder fed as the keyboard's reader feeds it: the LF right after a
// CR is dropped before decoding (even across a pause, and when the CR ended
// a sequence), so every LF the decoder meets is Enter; a pause ends a
// pending sequence or character. Mouse reports are kept only with_mouse.
std::vector<KeyEvent> DecodeChunks(const std::vector<std::string>& chunks, bool utf8, bool with_mouse = false) {
  KeyDecoder decoder(utf8, /*join_cr_lf=*/false);
  std::vector<KeyEvent> keys;
  bool after_cr = false;
  for (const std::string& c : chunks) {
    for (unsigned char b : c) {
      const bool drop = b == 10 && after_cr;
      after_cr = b == 13;
      if (!drop) decoder.Feed(b, keys);
    }
    if (decoder.Pending()) decoder.Timeout(keys);
  }
  decoder.Timeout(keys);
  if (!with_mouse) std::erase_if(keys, [](const KeyEvent& k) { return k.is_mouse(); });
  return keys;
}

void CheckConsoleKeys(const std::string& raw, const std::vector<std::string>& chunks, bool terminal, bool utf8) {
  ScriptedBytes source(chunks);
  Keyboard keyboard(source, {.terminal = terminal, .utf8 = utf8});
  auto [keys, code] = ReadAll<ConsoleKey>(raw.size() + 2, [&] { return keyboard.ReadConsoleKey(); });
  std::vector<WantKey> got;
  for (const ConsoleKey& k : keys) got.push_back(From(k));

  bool interrupted = false;
  std::vector<WantKey> want;
  if (terminal) {
    want = ConsoleModel(DecodeChunks(chunks, utf8), interrupted);
  } else {
    // A pipe: every byte a key as it stands; CR and a lone LF are Enter.
    bool after_cr = false;
    for (const std::string& c : chunks) {
      for (unsigned char b : c) {
        if (interrupted) break;
        if (b == 3)
          interrupted = true;
        else if (b == 13 || (b == 10 && !after_cr))
          want.push_back({30, false, 0, false});
        else if (b != 10)
          want.push_back({b, false, 0, false});
        after_cr = b == 13;
      }
    }
  }
  if (got != want) {
    Fail(terminal ? "terminal keyboard: wrong console keys" : "pipe keyboard: wrong console keys",
         Escaped(raw) + "\n    got " + Describe(got) + "\n    want " + Describe(want));
  }
  CheckEqual(code, kestryn::kExitInterrupted, "keyboard ended with the wrong code", raw);
}

void CheckBiosKeys(const std::string& raw, const std::vector<std::string>& chunks, bool terminal, bool utf8) {
  ScriptedBytes source(chunks);
  Keyboard keyboard(source, {.terminal = terminal, .utf8 = utf8});
  auto [got, code] = ReadAll<KeyEvent>(raw.size() + 2, [&] { return keyboard.ReadBiosKey(); });
  // Decoded in both modes, UTF-8 only at a terminal; mouse reports dropped.
  std::vector<KeyEvent> want = DecodeChunks(chunks, terminal && utf8);
  // Ctrl-C ends the program at once, and so does the end of the input.
  std::size_t ctrl_c = 0;
  while (ctrl_c < want.size() && want[ctrl_c].ch != 3) ++ctrl_c;
  want.resize(ctrl_c);
  if (got != want)
    Fail("BIOS keys differ from the decoded keys",
         Escaped(raw) + "\n    got " + Describe(got) + "\n    want " + Describe(want));
  CheckEqual(code, kestryn::kExitInterrupted, "keyboard ended with the wrong code", raw);
}

// The reads of a menu with a mouse: every decoded key and mouse report, in
// order, a report's row moved by the screen's offset; the reports switched on
// while the menu waits and off when it is left, however it is left.
void CheckMenuReads(const std::string& raw, const std::vector<std::string>& chunks, int row_offset) {
  ScriptedBytes source(chunks);
  Keyboard keyboard(source, {.terminal = true, .utf8 = true});
  std::vector<bool> switched;
  keyboard.SetMouse({.reports = [&](bool on) { switched.push_back(on); },
                     .to_screen =
                         [=](MouseReport& m) {
                           m.row += row_offset;
                           return true;
                         }});
  std::vector<KeyEvent> got;
  int code = -1;
  try {
    const Keyboard::MouseReports reports(keyboard);
    while (got.size() <= raw.size() + 2) got.push_back(keyboard.ReadBiosKeyOrMouse());
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  CheckEqual(code, kestryn::kExitInterrupted, "menu reads: ended with the wrong code", raw);
  std::vector<KeyEvent> want = DecodeChunks(chunks, /*utf8=*/true, /*with_mouse=*/true);
  const auto ctrl_c = std::find_if(want.begin(), want.end(), [](const KeyEvent& k) { return k.ch == 3; });
  want.erase(ctrl_c, want.end());
  for (KeyEvent& k : want)
    if (k.is_mouse()) k.mouse.row += row_offset;
  if (got != want)
    Fail("menu reads differ from the decoded keys and reports",
         Escaped(raw) + "\n    got " + Describe(got) + "\n    want " + Describe(want));
  CheckOn(switched == std::vector<bool>{true, false}, "menu reads: the mouse reports not on once, then off", raw);
}

// Console and BIOS reads in a random order at a terminal: one input, so each
// read takes the next decoded key, as its own kind of read gives it.
void CheckMixedReads(const std::string& raw, const std::vector<std::string>& chunks, bool utf8, std::uint32_t seed) {
  ScriptedBytes source(chunks);
  Keyboard keyboard(source, {.terminal = true, .utf8 = utf8});
  std::minstd_rand pick(seed);
  std::vector<KeyEvent> keys = DecodeChunks(chunks, utf8);
  // Keys after a Ctrl-C are never read.
  const auto ctrl_c = std::find_if(keys.begin(), keys.end(), [](const KeyEvent& k) { return k.ch == 3; });
  keys.erase(ctrl_c, keys.end());
  for (std::size_t i = 0;; ++i) {
    const bool console = pick() % 2 == 0;
    const auto where = [&] {
      return Escaped(raw) + "\n    read " + std::to_string(i) + (console ? " (console)" : " (BIOS)");
    };
    if (i == keys.size()) {
      // Ctrl-C, or a read at the end of the input, ends the program.
      try {
        console ? (void)keyboard.ReadConsoleKey() : (void)keyboard.ReadBiosKey();
      } catch (const ProgramExit& e) {
        CheckEqual(e.code, kestryn::kExitInterrupted, "mixed reads: ended with the wrong code", raw);
        return;
      }
      Fail("mixed reads: the program did not end", where());
    }
    bool interrupted = false;
    const std::vector<KeyEvent> one{keys[i]};
    if (console) {
      const WantKey want = ConsoleModel(one, interrupted).front();
      const WantKey got = From(keyboard.ReadConsoleKey());
      if (got != want)
        Fail("mixed reads: wrong console key",
             where() + "\n    got " + Describe({got}) + "\n    want " + Describe({want}));
    } else {
      const KeyEvent want = keys[i];
      const KeyEvent got = keyboard.ReadBiosKey();
      if (got != want)
        Fail("mixed reads: wrong BIOS key",
             where() + "\n    got " + Describe({got}) + "\n    want " + Describe({want}));
    }
  }
}

// The line reader from a pipe, asked in a random order for lines of either
// kind and for single keys, against a model of its rules.
void CheckLineInput(const std::string& bytes, std::uint32_t seed) {
  ScriptedBytes source(bytes);
  TestLineInput input(source, /*terminal=*/false);
  std::minstd_rand pick(seed);
  std::size_t pos = 0;
  bool skip_lf = false;
  for (int step = 0; step < 64; ++step) {
    const int what = static_cast<int>(pick() % 3);
    if (what == 2) {
      int want = pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : ByteSource::kEnd;
      if (want == '\n' && skip_lf)
        want = pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : ByteSource::kEnd;
      skip_lf = false;
      CheckEqual(input.ReadKey(false), want, "line reader: wrong key", bytes);
      continue;
    }
    const auto ends = what == 0 ? LineInput::Ends::kLineFeed : LineInput::Ends::kReturnOrLineFeed;
    LineInput::Line want;
    for (;;) {
      if (pos >= bytes.size()) {
        want.ended_by_input = true;
        skip_lf = false;
        break;
      }
      const char b = bytes[pos++];
      const bool skip = skip_lf;
      skip_lf = false;
      if (b == '\n') {
        if (skip) continue;
        break;
      }
      if (b == '\r' && ends == LineInput::Ends::kReturnOrLineFeed) {
        skip_lf = true;
        break;
      }
      want.text.push_back(b);
    }
    const LineInput::Line got = input.ReadLine(ends);
    CheckEqual(got.text, want.text, "line reader: wrong line", bytes);
    CheckEqual(got.ended_by_input, want.ended_by_input, "line reader: wrong end of input", bytes);
  }
}

}  // namespace

// The line editor at a terminal: whatever is typed, a line holds no control
// character and only whole UTF-8 characters, and its echo, played on a
// terminal (each "\b \b" takes one character back), shows that line and
// then the line end.
void CheckEditedLines(const std::string& bytes) {
  ScriptedBytes source(bytes);
  kestryn::StringSink echo;
  TestLineInput input(source, /*terminal=*/true, /*utf8=*/true, &echo);
  for (int i = 0; i < 64; ++i) {
    const std::size_t from = echo.text().size();
    const LineInput::Line line = input.ReadLine(LineInput::Ends::kLineFeed);
    std::string_view played = std::string_view(echo.text()).substr(from);
    std::string shown;
    while (!played.empty() && !played.starts_with("\r\n")) {
      if (played.starts_with("\b \b")) {
        CheckOn(!shown.empty(), "line editor: an erase with nothing shown", bytes);
        while (shown.size() > 1 && kestryn::utf8::IsFollower(static_cast<unsigned char>(shown.back())))
          shown.pop_back();
        if (!shown.empty()) shown.pop_back();
        played.remove_prefix(3);
      } else {
        shown.push_back(played.front());
        played.remove_prefix(1);
      }
    }
    if (shown != line.text)
      Fail("line editor: the echo does not show the line",
           Escaped(bytes) + "\n    echo " + Escaped(std::string_view(echo.text()).substr(from)) + "\n    shown " +
               Escaped(shown) + "\n    line " + Escaped(line.text));
    CheckOn(line.ended_by_input ? played.empty() : played == "\r\n", "line editor: the line end's echo", bytes);
    for (std::size_t k = 0; k < line.text.size(); ++k) {
      const auto b = static_cast<unsigned char>(line.text[k]);
      CheckOn(b >= 32 && b != 127, "line editor: a control character in the line", bytes);
      if (b >= 0x80 && !kestryn::utf8::IsFollower(b)) {
        const std::size_t n = kestryn::utf8::CharLengthAt(line.text, k);
        CheckOn(n > 0, "line editor: bytes that are no character in the line", bytes);
        if (n > 0) k += n - 1;
      } else {
        CheckOn(b < 0x80, "line editor: a stray UTF-8 follower in the line", bytes);
      }
    }
    if (line.ended_by_input) return;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  for (const bool utf8 : {false, true}) {
    for (const bool join_cr_lf : {false, true}) {
      CheckDecoder(raw, utf8, join_cr_lf);
    }
  }

  // A terminal in a UTF-8 locale and in another; a pipe is bytes either way.
  const std::vector<std::string> chunks = kestryn::fuzz::SplitChunks(raw);
  for (const bool utf8 : {false, true}) {
    CheckConsoleKeys(raw, chunks, /*terminal=*/true, utf8);
    CheckBiosKeys(raw, chunks, /*terminal=*/true, utf8);
  }
  CheckConsoleKeys(raw, chunks, /*terminal=*/false, true);
  CheckBiosKeys(raw, chunks, /*terminal=*/false, true);

  CheckMenuReads(raw, chunks, static_cast<int>(raw.size() % 2));

  std::uint32_t seed = 0;
  for (unsigned char b : raw) seed = seed * 31 + b;
  for (const bool utf8 : {false, true}) CheckMixedReads(raw, chunks, utf8, seed);
  CheckLineInput(raw, seed);
  CheckEditedLines(raw);
  return 0;
}
