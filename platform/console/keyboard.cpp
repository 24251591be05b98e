/*
 * Turns the keys and bytes of one shared KeyReader into DOS console keys or BIOS key events. A
 * public read first drops the held scan code and sets at_end_, which DeliverEnd consults if the
 * input runs out. Decoded reads then go through NextDecoded; console reads from a stream take raw
 * bytes instead. Ctrl-C leaves by exception, not as a key.
 */
#include "platform/console/keyboard.h"

#include "platform/text/byte_streams.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {

Keyboard::Keyboard(ByteSource& source, KeyInput input)
    : terminal_(input.terminal),
      utf8_(input.terminal && input.utf8),
      reader_(source, {.utf8 = input.terminal && input.utf8, .pair_cr_lf = true}) {}

void Keyboard::Interrupt() {
  if (on_interrupt_) on_interrupt_();
  throw ProgramExit{kExitInterrupted};
}

void Keyboard::DeliverEnd() {
  // With kGivesEndMark the first end returns normally and the next one throws; end_delivered_ is
  // not reset, so the mark comes once per Keyboard.
  if (end_delivered_ || at_end_ == AtInputEnd::kEndsProgram) throw ProgramExit{kExitInterrupted};
  end_delivered_ = true;
  end_now_ = true;
}

KeyEvent Keyboard::NextDecoded(bool with_mouse) {
  end_now_ = false;
  if (std::optional<KeyReader::Key> k = reader_.Next(with_mouse)) return k->event;
  DeliverEnd();
  return KeyEvent{kEndMark, 0};
}

ConsoleKey Keyboard::ReadConsoleKey(AtInputEnd at_end) {
  held_scan_ = -1;
  at_end_ = at_end;
  if (!terminal_) {
    // From a stream the bytes are the keys.
    const int b = reader_.NextByte();
    if (b < 0) {
      DeliverEnd();
      return ConsoleKey{kEndMark, false, 0, true};
    }
    if (b == kCtrlC) Interrupt();
    if (b == 13 || b == 10) return ConsoleKey{kLineEnd};
    return ConsoleKey{b};
  }
  KeyEvent k = NextDecoded();
  // Tested before the codes, since a typed 26 has the same ch as the end mark.
  if (end_now_) return ConsoleKey{kEndMark, false, 0, true};
  if (k.ch == kCtrlC) Interrupt();
  if (k.ch == 13) return ConsoleKey{kLineEnd};
  // Must come before the general test for ch 0, which would return Delete as an extended key.
  if (k.ch == 0 && k.scan == scan::kDelete) return ConsoleKey{127};
  if (k.ch == 0) return ConsoleKey{0, true, k.scan};
  return ConsoleKey{k.ch, false, 0, false, k.text};
}

KeyEvent Keyboard::ReadBiosKey() {
  held_scan_ = -1;
  at_end_ = AtInputEnd::kEndsProgram;
  KeyEvent k = NextDecoded();
  if (!end_now_ && k.ch == kCtrlC) Interrupt();
  return k;
}

KeyEvent Keyboard::ReadBiosKeyOrMouse() {
  if (!mouse_available()) return ReadBiosKey();
  held_scan_ = -1;
  at_end_ = AtInputEnd::kEndsProgram;
  for (;;) {
    KeyEvent k = NextDecoded(/*with_mouse=*/true);
    if (!end_now_ && k.ch == kCtrlC) Interrupt();
    // to_screen may rewrite k.mouse in place; when it returns false the report is skipped and the
    // read goes on waiting.
    if (k.is_mouse() && mouse_.to_screen && !mouse_.to_screen(k.mouse)) continue;
    return k;
  }
}

Keyboard::MouseReports::MouseReports(Keyboard& keys) : keys_(keys) {
  if (keys_.mouse_.reports) keys_.mouse_.reports(true);
}

// Also runs when ProgramExit unwinds through a waiting menu, so Ctrl-C switches the reports off
// too.
Keyboard::MouseReports::~MouseReports() {
  if (keys_.mouse_.reports) keys_.mouse_.reports(false);
}

}  // namespace kestryn
