#pragma once

#include <cstdint>
#include <functional>

#include "platform/console/console_key.h"
#include "platform/text/key_event.h"
#include "platform/text/key_reader.h"

namespace kestryn {

class ByteSource;

// The keyboard of every program, over a byte source.
//
// In terminal mode the bytes are the keys of a terminal in raw mode: escape
// sequences are decoded, Enter (CR or LF) is the line-end mark 30, the erase
// key is Backspace 8 and the Delete key is 127; Esc and a key typed at once
// are two keys, and a mouse report is none (but for a menu that asks). In a
// UTF-8 locale the bytes of one character are one key, its code page 437
// code (see KeyEvent).
// In stream mode (standard input is not a terminal) every byte is a key as it
// stands, except CR and a lone LF, which are 30; an LF right after a CR is
// dropped, so scripts with CR LF and with LF both work.
//
// Both kinds of read share one input (a KeyReader): a byte the decoder looked
// at but did not use (the key after an Esc) is the next byte of either kind
// of read, and the scan code an InOut holds back after the 0 of an extended
// key goes to the very next read or is dropped by it.
//
// Either way Ctrl-C (byte 3) ends the program with exit code 6, and so does a
// read that finds the input ended (typed text gets the end mark 26 first), so
// a program can never hang or spin on input that has gone, nor take the end
// for an answer.
// How keys arrive: as a terminal sends them (escape sequences decoded; in a
// UTF-8 locale, utf8, a character of several bytes is one key), or every byte
// a key, as from a pipe.
struct KeyInput {
  bool terminal = false;
  bool utf8 = true;
};

class Keyboard {
 public:
  Keyboard(ByteSource& source, KeyInput input);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Called before the keyboard blocks: flush what the user should see.
  void SetBeforeWait(std::function<void()> fn) { reader_.SetBeforeWait(std::move(fn)); }
  // Called when Ctrl-C is read, before the program is ended.
  void SetOnInterrupt(std::function<void()> fn) { on_interrupt_ = std::move(fn); }
  // What acts on a stop or a resize noted while the program is busy between
  // reads (a long conversion calls ServiceEvents as it goes); a wait for a
  // key acts on them anyway.
  void SetEventService(std::function<void()> fn) { service_events_ = std::move(fn); }
  void ServiceEvents() {
    if (service_events_) service_events_();
  }
  bool terminal_mode() const { return terminal_; }
  // Keys are whole UTF-8 characters (a terminal in a UTF-8 locale).
  bool utf8() const { return utf8_; }

  // A key through the DOS console convention, as InOut reads it.
  ConsoleKey ReadConsoleKey(AtInputEnd at_end = AtInputEnd::kEndsProgram);
  // A key as the BIOS keyboard service gives it: always decoded, in both
  // modes, so a script can send an arrow as its escape sequence. Enter is 13.
  KeyEvent ReadBiosKey();

  // The mouse at a terminal, for a menu: how the terminal's reports are
  // switched on and off, and how a report's cell becomes the screen's (the
  // screen may be one row taller than the terminal); false when the screen
  // is not shown (the terminal too small) and the report means nothing.
  struct Mouse {
    std::function<void(bool on)> reports;
    std::function<bool(MouseReport&)> to_screen;
  };
  // Set by a screen program at a terminal where the mouse may be used.
  void SetMouse(Mouse mouse) { mouse_ = std::move(mouse); }
  bool mouse_available() const { return static_cast<bool>(mouse_.reports); }
  // While one lives the terminal reports the mouse (where it can): a menu
  // holds one while it waits, and the reports stop when it goes.
  class MouseReports {
   public:
    explicit MouseReports(Keyboard& keys);
    ~MouseReports();
    MouseReports(const MouseReports&) = delete;
    MouseReports& operator=(const MouseReports&) = delete;

   private:
    Keyboard& keys_;
  };
  // ReadBiosKey, or a mouse report with its row and column on the screen.
  // Without a mouse it is ReadBiosKey.
  KeyEvent ReadBiosKeyOrMouse();

  // The second half of an extended key, held for the next read: the next
  // TakeHeldScan gives it, and any other read drops it.
  void HoldScan(std::uint8_t s) { held_scan_ = s; }
  int TakeHeldScan() {
    int s = held_scan_;
    held_scan_ = -1;
    return s;
  }

 private:
  // The next decoded key; sets end_now_ when it is the end-of-input mark.
  KeyEvent NextDecoded(bool with_mouse = false);
  // After the input has ended: the mark 26 once, then the end of the program.
  void DeliverEnd();

  bool terminal_;
  bool utf8_;
  KeyReader reader_;  // the LF of a CR LF dropped: one Enter with the CR
  int held_scan_ = -1;
  bool end_delivered_ = false;
  AtInputEnd at_end_ = AtInputEnd::kEndsProgram;  // the current read's
  bool end_now_ = false;
  Mouse mouse_;
  std::function<void()> on_interrupt_;
  std::function<void()> service_events_;
  [[noreturn]] void Interrupt();
};

}  // namespace kestryn
