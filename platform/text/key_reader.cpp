#include "platform/text/key_reader.h"

#include "platform/text/byte_streams.h"

namespace kestryn {
namespace {

// The byte a decoded key stands for when it is one byte as typed: a plain
// byte, one byte of a character cut short, or an Esc on its own.
int ByteOfKey(const KeyEvent& k) {
  if (k.is_mouse() || k.text != 0) return -1;
  if (k.scan == 0) return k.ch;
  if (k.ch == 27) return 27;
  return -1;
}

}  // namespace

KeyReader::KeyReader(ByteSource& source, Options options)
    : source_(source), decoder_(options.utf8, /*join_cr_lf=*/false), pair_cr_lf_(options.pair_cr_lf) {}

int KeyReader::Take(int timeout_ms) {
  if (!unread_.empty()) {
    const int b = unread_.front();
    unread_.pop_front();
    return b;
  }
  if (ended_) return ByteSource::kEnd;
  for (;;) {
    if (timeout_ms < 0 && before_wait_) before_wait_();
    const int b = source_.Read(timeout_ms);
    if (b == ByteSource::kTimeout) return b;
    if (b < 0) {
      ended_ = true;
      pairing_.Reset();
      return ByteSource::kEnd;
    }
    if (pair_cr_lf_ && pairing_.IsPairedLf(static_cast<unsigned char>(b))) continue;
    return b;
  }
}

void KeyReader::Fill() {
  if (pending_pos_ < pending_.size()) return;
  pending_.clear();
  pending_pos_ = 0;
  while (pending_.empty()) {
    const bool inside = decoder_.Pending();
    const int b = Take(inside ? kKeySequenceWaitMs : -1);
    events_.clear();
    if (b < 0) {
      // No more came in time, or at all: a pending Esc is a key, a
      // character cut short its bytes, a sequence cut short nothing.
      decoder_.Timeout(events_);
      for (const KeyEvent& k : events_) pending_.push_back({k, ByteOfKey(k)});
      if (b == ByteSource::kEnd) return;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(b);
    const bool used = decoder_.Step(byte, events_);
    if (!used) unread_.push_front(byte);
    // A key made of this byte alone is that byte, whatever it decodes to
    // (CR and LF are both Enter, 8 and 127 both the erase key).
    const bool alone = !inside && used && events_.size() == 1;
    for (const KeyEvent& k : events_) pending_.push_back({k, alone ? b : ByteOfKey(k)});
  }
}

std::optional<KeyReader::Key> KeyReader::Next(bool with_mouse) {
  for (;;) {
    Fill();
    if (pending_pos_ == pending_.size()) return std::nullopt;
    const Key k = pending_[pending_pos_++];
    if (k.event.is_mouse() && !with_mouse) continue;  // no prompt takes a mouse report as text
    return k;
  }
}

int KeyReader::NextByte() {
  // Keys decoded and not yet read are single bytes here (only the first key
  // a read decodes can be a sequence or a character, and that one was read).
  while (pending_pos_ < pending_.size()) {
    const Key& k = pending_[pending_pos_++];
    if (k.byte >= 0) return k.byte;
  }
  return Take(-1);
}

}  // namespace kestryn
