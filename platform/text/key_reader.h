#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/text/key_decoder.h"
#include "platform/text/key_event.h"
#include "platform/text/line_ends.h"

namespace kestryn {

class ByteSource;

// The one reader of keys over a byte source, for every program: the
// decoder, the wait for the rest of a key, the bytes given back, the end of
// the input.
//
// Next() takes one key whole: an escape sequence (an arrow, a function
// key, a mouse report), a UTF-8 character (utf8) or a single byte. After an
// Esc, or inside a character, it waits at most kKeySequenceWaitMs for the
// next byte; when none comes the Esc is a key and a cut-short character is
// its bytes. A byte read that turns out not to belong to the key (the key
// after an Esc) is given back: it is the next byte of either kind of read.
// NextByte() takes one byte as it stands, as a pipe's keys are read; the
// same given-back bytes come first, so both kinds of read share one input.
//
// Before a read that may block, the before-wait hook runs (the caller
// flushes what the user should see); a timed read inside a key does not
// call it.
class KeyReader {
 public:
  struct Options {
    // The bytes of one UTF-8 character are one key (a terminal in a UTF-8
    // locale); otherwise every byte of it is a key.
    bool utf8 = false;
    // An LF right after a CR is no key of its own (CR LF is one Enter), for
    // keys read in raw mode and from a pipe.
    bool pair_cr_lf = false;
  };

  // One key taken whole: its event, and the byte it is when it is one byte
  // as typed (-1 for an escape sequence or a UTF-8 character).
  struct Key {
    KeyEvent event;
    int byte = -1;
  };

  KeyReader(ByteSource& source, Options options);

  void SetBeforeWait(std::function<void()> fn) { before_wait_ = std::move(fn); }

  // The next key, or nothing once the input has ended (an Esc typed last is
  // still a key first). Mouse reports are dropped unless with_mouse.
  std::optional<Key> Next(bool with_mouse = false);
  // The next byte as it stands, or ByteSource::kEnd once the input has
  // ended.
  int NextByte();
  // The input has ended and nothing read from it is left.
  bool ended() const { return ended_ && unread_.empty() && pending_pos_ == pending_.size(); }

 private:
  // A byte from the given-back ones or the source; timeout_ms < 0 blocks.
  int Take(int timeout_ms);
  // Reads until the decoder gives at least one key, or the input ends.
  void Fill();

  ByteSource& source_;
  KeyDecoder decoder_;
  bool pair_cr_lf_;
  CrLfPairing pairing_;
  std::deque<std::uint8_t> unread_;  // bytes the decoder gave back
  std::vector<Key> pending_;         // keys decoded and not yet read
  std::size_t pending_pos_ = 0;
  std::vector<KeyEvent> events_;
  bool ended_ = false;
  std::function<void()> before_wait_;
};

}  // namespace kestryn
