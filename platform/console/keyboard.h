#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/console/console_key.h"
#include "platform/text/key_event.h"
#include "platform/text/line_ends.h"

namespace kestryn {

class ByteSource;

class KeyDecoder;

// The keyboard of every program, over a byte source.
//
// In terminal mode the bytes are the keys of a terminal in raw mode: escape
// sequences are decoded, Enter (CR or LF) is the line-end mark 30, the erase
// key is Backspace 8 and the Delete key is 127. In a UTF-8 locale the bytes
// of one character are one key, its code page 437 code (see KeyEvent).
// In stream mode (standard input is not a terminal) every byte is a key as it
// stands, except CR and a lone LF, which are 30; an LF right after a CR is
// dropped, so scripts with CR LF and with LF both work.
//
// Both kinds of read share one input: a byte the decoder looked at but did
// not use (the key after an Esc) is the next byte of either kind of read, and
// the scan code an InOut holds back after the 0 of an extended key goes to
// the very next read or is dropped by it.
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
  static constexpr int kEscTimeoutMs = kKeySequenceWaitMs;

  Keyboard(ByteSource& source, KeyInput input);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Called before the keyboard blocks: flush what the user should see.
  void SetBeforeWait(std::function<void()> fn) { before_wait_ = std::move(fn); }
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

  // The second half of an extended key, held for the next read: the next
  // TakeHeldScan gives it, and any other read drops it.
  void HoldScan(std::uint8_t s) { held_scan_ = s; }
  int TakeHeldScan() {
    int s = held_scan_;
    held_scan_ = -1;
    return s;
  }

 private:
  int NextByte(int timeout_ms);
  // The next decoded key; sets end_now_ when it is the end-of-input mark.
  KeyEvent NextDecoded();
  // After the input has ended: the mark 26 once, then the end of the program.
  void DeliverEnd();

  ByteSource& source_;
  bool terminal_;
  bool utf8_;
  std::unique_ptr<KeyDecoder> decoder_;  // NextByte drops the LF of a CR LF, so the decoder must not
  std::deque<std::uint8_t> unread_;      // bytes the decoder gave back
  int held_scan_ = -1;
  std::vector<KeyEvent> pending_;
  std::size_t pending_pos_ = 0;
  CrLfPairing pairing_;  // the LF of a CR LF is one Enter with it
  bool input_ended_ = false;
  bool end_delivered_ = false;
  AtInputEnd at_end_ = AtInputEnd::kEndsProgram;  // the current read's
  bool end_now_ = false;
  std::function<void()> before_wait_;
  std::function<void()> on_interrupt_;
  std::function<void()> service_events_;
  [[noreturn]] void Interrupt();
};

}  // namespace kestryn
