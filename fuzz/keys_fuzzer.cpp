// The key decoder, the keyboard in terminal and in pipe mode, and the line
// reader of the programs that leave editing to the terminal, on any bytes.
// Each is checked against a plain model of what its interface promises.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "platform/byte_source.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
#include "platform/program_exit.h"

namespace {

using kestryn::ByteSource;
using kestryn::ConsoleKey;
using kestryn::KeyDecoder;
using kestryn::KeyEvent;
using kestryn::Keyboard;
using kestryn::LineInput;
using kestryn::ProgramExit;
using kestryn::ScriptedBytes;
using kestryn::fuzz::Check;
using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Escaped;
using kestryn::fuzz::Fail;

// --- Models.

// A byte that is not part of an escape sequence, as the decoder reports it.
KeyEvent PlainKey(std::uint8_t b) {
  switch (b) {
    case 13: case 10: return {13, 28};
    case 8: case 127: return {8, 14};
    case 9: return {9, 15};
    case 0: return {0, kestryn::scan::kNul};
    default: return {b, 0};
  }
}

std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const KeyEvent& k : keys) s += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + ")";
  return s;
}

// What the decoder must do with any bytes: report no key that is nothing
// (character and scan code both 0), settle every sequence on a timeout, and
// pass bytes that hold no Esc through as plain keys (CR LF as one Enter).
void CheckDecoder(const std::string& bytes, bool alt_prefix) {
  KeyDecoder decoder(alt_prefix);
  std::vector<KeyEvent> keys;
  for (unsigned char b : bytes) decoder.Feed(b, keys);
  decoder.Timeout(keys);
  Check(!decoder.Pending(), "decoder still inside a sequence after the timeout", Escaped(bytes));
  for (const KeyEvent& k : keys) Check(k.ch != 0 || k.scan != 0, "decoder gave an empty key", Escaped(bytes));

  if (bytes.find('\x1b') != std::string::npos) return;
  std::vector<KeyEvent> want;
  bool after_cr = false;
  for (unsigned char b : bytes) {
    if (!(b == 10 && after_cr)) want.push_back(PlainKey(b));
    after_cr = b == 13;
  }
  if (keys != want) Fail("decoder changed plain bytes", Escaped(bytes) + "\n    got " + Describe(keys) + "\n    want " + Describe(want));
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
  bool operator==(const WantKey&) const = default;
};

WantKey From(const ConsoleKey& k) { return {k.code, k.extended, k.scan, k.end_of_input}; }

std::string Describe(const std::vector<WantKey>& keys) {
  std::string s;
  for (const WantKey& k : keys) {
    s += "(" + std::to_string(k.code) + (k.extended ? "x" + std::to_string(k.scan) : "") + (k.end ? " end" : "") + ")";
  }
  return s;
}

// The keys the DOS console convention gives, from the decoded keys (terminal)
// or the bytes (pipe); cut short at a Ctrl-C, closed by the end mark.
std::vector<WantKey> ConsoleModel(const std::vector<KeyEvent>& decoded, bool& interrupted) {
  std::vector<WantKey> want;
  interrupted = false;
  for (const KeyEvent& k : decoded) {
    if (k.ch == 3) {
      interrupted = true;
      return want;
    }
    if (k.ch == 13) want.push_back({30, false, 0, false});
    else if (k.ch == 0 && k.scan == kestryn::scan::kDelete) want.push_back({127, false, 0, false});
    else if (k.ch == 0) want.push_back({0, true, k.scan, false});
    else want.push_back({k.ch, false, 0, false});
  }
  want.push_back({26, false, 0, true});
  return want;
}

// The decoder fed as the keyboard feeds it: a pause ends a pending
// sequence, and an LF right after a CR byte (across pauses too, whatever the
// CR was part of) is dropped before the decoder sees it, so the LF after
// that is an Enter of its own.
std::vector<KeyEvent> DecodeAsTheKeyboard(KeyDecoder& decoder, const std::vector<std::string>& chunks) {
  std::vector<KeyEvent> keys;
  bool after_cr = false;
  for (const std::string& c : chunks) {
    for (unsigned char b : c) {
      const bool drop = b == '\n' && after_cr;
      after_cr = b == '\r';
      if (drop) {
        decoder.ForgetCr();
        continue;
      }
      decoder.Feed(b, keys);
    }
    if (decoder.Pending()) decoder.Timeout(keys);
  }
  decoder.Timeout(keys);
  return keys;
}

// The terminal keyboard of a UTF-8 locale.
std::vector<KeyEvent> DecodeChunks(const std::vector<std::string>& chunks) {
  KeyDecoder decoder(/*alt_prefix=*/true, /*utf8=*/true);
  return DecodeAsTheKeyboard(decoder, chunks);
}

void CheckConsoleKeys(const std::string& raw, const std::vector<std::string>& chunks, bool terminal) {
  ScriptedBytes source(chunks);
  Keyboard keyboard(source, terminal, /*utf8=*/true);
  auto [keys, code] = ReadAll<ConsoleKey>(raw.size() + 2, [&] { return keyboard.ReadConsoleKey(); });
  std::vector<WantKey> got;
  for (const ConsoleKey& k : keys) got.push_back(From(k));

  bool interrupted = false;
  std::vector<WantKey> want;
  if (terminal) {
    want = ConsoleModel(DecodeChunks(chunks), interrupted);
  } else {
    // A pipe: every byte a key as it stands; CR and a lone LF are Enter.
    bool after_cr = false;
    for (const std::string& c : chunks) {
      for (unsigned char b : c) {
        if (interrupted) break;
        if (b == 3) interrupted = true;
        else if (b == 13 || (b == 10 && !after_cr)) want.push_back({30, false, 0, false});
        else if (b != 10) want.push_back({b, false, 0, false});
        after_cr = b == 13;
      }
    }
    if (!interrupted) want.push_back({26, false, 0, true});
  }
  if (got != want) {
    Fail(terminal ? "terminal keyboard: wrong console keys" : "pipe keyboard: wrong console keys",
         Escaped(raw) + "\n    got " + Describe(got) + "\n    want " + Describe(want));
  }
  CheckEqual(code, kestryn::kExitInterrupted, "keyboard ended with the wrong code", raw);
}

void CheckBiosKeys(const std::string& raw, const std::vector<std::string>& chunks, bool terminal) {
  ScriptedBytes source(chunks);
  Keyboard keyboard(source, terminal, /*utf8=*/true);
  auto [got, code] = ReadAll<KeyEvent>(raw.size() + 2, [&] { return keyboard.ReadBiosKey(); });
  // Decoded in both modes; in a pipe Esc and a letter are two keys.
  std::vector<KeyEvent> want;
  if (terminal) {
    want = DecodeChunks(chunks);
  } else {
    KeyDecoder decoder(false);
    want = DecodeAsTheKeyboard(decoder, chunks);
  }
  // Ctrl-C ends the program at once; otherwise the end mark comes last.
  std::size_t ctrl_c = 0;
  while (ctrl_c < want.size() && want[ctrl_c].ch != 3) ++ctrl_c;
  if (ctrl_c < want.size()) want.resize(ctrl_c);
  else want.push_back({26, 0});
  if (got != want) Fail("BIOS keys differ from the decoded keys", Escaped(raw) + "\n    got " + Describe(got) + "\n    want " + Describe(want));
  CheckEqual(code, kestryn::kExitInterrupted, "keyboard ended with the wrong code", raw);
}

// The line reader from a pipe, asked in a random order for lines of either
// kind and for single keys, against a model of its rules.
void CheckLineInput(const std::string& bytes, std::uint32_t seed) {
  ScriptedBytes source(bytes);
  LineInput input(source, /*terminal=*/false);
  std::minstd_rand pick(seed);
  std::size_t pos = 0;
  bool skip_lf = false;
  for (int step = 0; step < 64; ++step) {
    const int what = static_cast<int>(pick() % 3);
    if (what == 2) {
      int want = pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : ByteSource::kEnd;
      if (want == '\n' && skip_lf) want = pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : ByteSource::kEnd;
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CheckDecoder(raw, false);
  CheckDecoder(raw, true);

  const std::vector<std::string> chunks = kestryn::fuzz::SplitChunks(raw);
  CheckConsoleKeys(raw, chunks, /*terminal=*/true);
  CheckConsoleKeys(raw, chunks, /*terminal=*/false);
  CheckBiosKeys(raw, chunks, true);
  CheckBiosKeys(raw, chunks, false);

  std::uint32_t seed = 0;
  for (unsigned char b : raw) seed = seed * 31 + b;
  CheckLineInput(raw, seed);
  return 0;
}
