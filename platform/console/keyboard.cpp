#include "platform/console/keyboard.h"

#include "platform/text/key_decoder.h"

#include "platform/text/byte_streams.h"
#include "platform/text/marks.h"
#include "platform/text/program_exit.h"

namespace kestryn {

Keyboard::Keyboard(ByteSource& source, KeyInput input)
    : source_(source),
      terminal_(input.terminal),
      utf8_(input.terminal && input.utf8),
      // The keyboard drops the LF of a CR LF before the decoder sees it.
      decoder_(std::make_unique<KeyDecoder>(input.terminal, input.terminal && input.utf8, /*join_cr_lf=*/false)) {}

Keyboard::~Keyboard() = default;

void Keyboard::Interrupt() {
  if (on_interrupt_) on_interrupt_();
  throw ProgramExit{kExitInterrupted};
}

void Keyboard::DeliverEnd() {
  if (end_delivered_ || at_end_ == AtInputEnd::kEndsProgram) throw ProgramExit{kExitInterrupted};
  end_delivered_ = true;
  end_now_ = true;
}

// The next byte: one given back first, then the source. An LF right after a
// CR is dropped here, whichever kind of read took the CR.
int Keyboard::NextByte(int timeout_ms) {
  if (!unread_.empty()) {
    int b = unread_.front();
    unread_.pop_front();
    return b;
  }
  for (;;) {
    if (timeout_ms < 0 && before_wait_) before_wait_();
    int b = source_.Read(timeout_ms);
    if (b == ByteSource::kTimeout) return b;
    if (b >= 0 && pairing_.IsPairedLf(static_cast<unsigned char>(b))) continue;
    if (b < 0) pairing_.Reset();
    return b;
  }
}

KeyEvent Keyboard::NextDecoded() {
  end_now_ = false;
  for (;;) {
    if (pending_pos_ < pending_.size()) {
      KeyEvent k = pending_[pending_pos_++];
      if (pending_pos_ == pending_.size()) {
        pending_.clear();
        pending_pos_ = 0;
      }
      return k;
    }
    if (input_ended_) {
      DeliverEnd();
      return KeyEvent{kEndMark, 0};
    }
    int b = NextByte(decoder_->Pending() ? kEscTimeoutMs : -1);
    if (b == ByteSource::kEnd) {
      input_ended_ = true;
      decoder_->Timeout(pending_);  // an Esc typed last is still a key
    } else if (b == ByteSource::kTimeout) {
      decoder_->Timeout(pending_);
    } else if (!decoder_->Step(static_cast<std::uint8_t>(b), pending_)) {
      unread_.push_front(static_cast<std::uint8_t>(b));
    }
  }
}

ConsoleKey Keyboard::ReadConsoleKey(AtInputEnd at_end) {
  held_scan_ = -1;
  at_end_ = at_end;
  if (!terminal_) {
    // The decoder of a stream gives back every byte it does not use, so no
    // decoded key is ever waiting here: the bytes are the keys.
    for (;;) {
      if (input_ended_) {
        DeliverEnd();
        return ConsoleKey{kEndMark, false, 0, true};
      }
      int b = NextByte(-1);
      if (b < 0) {
        input_ended_ = true;
        continue;
      }
      if (b == kCtrlC) Interrupt();
      if (b == 13 || b == 10) return ConsoleKey{kLineEnd};
      return ConsoleKey{b};
    }
  }
  KeyEvent k = NextDecoded();
  if (end_now_) return ConsoleKey{kEndMark, false, 0, true};
  if (k.ch == kCtrlC) Interrupt();
  if (k.ch == 13) return ConsoleKey{kLineEnd};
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

}  // namespace kestryn
