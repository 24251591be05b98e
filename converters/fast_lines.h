#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>

#include "converters/source_syntax.h"

namespace kestryn {

// The shortest way through a text for its commonest lines: whole in the
// input buffer, ending in LF or CR LF, and either plain or with a form of
// its own for every byte the scanner stops at. They go straight from the
// input buffer into the output block, with nothing kept between.

// A fixed move of 16 * k bytes through vector registers (a plain memcpy of
// that size may become a slow string move).
template <std::size_t k>
[[gnu::always_inline]] inline void CopyBlocks(char* to, const char* from) {
#if defined(__SSE2__)
  for (std::size_t i = 0; i < k; ++i)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)));
#else
  std::memcpy(to, from, 16 * k);
#endif
}

// The most a line's prefix, or its suffix with the line end, may take to
// be copied as one move.
inline constexpr std::size_t kShortSize = 32;

// What a line has around its text, copied in one fixed move.
struct ShortBytes {
  char bytes[kShortSize] = {};
  std::size_t size = 0;
};
inline ShortBytes MakeShort(std::string_view s) {
  ShortBytes b;
  std::memcpy(b.bytes, s.data(), std::min(s.size(), kShortSize));
  b.size = s.size();
  return b;
}
// s at to (with room for kShortSize); gives where it ends.
[[gnu::always_inline]] inline char* PutShort(char* to, const ShortBytes& s) {
  CopyBlocks<2>(to, s.bytes);
  return to + s.size;
}

// Where the runs of plain bytes in one buffer end: the stop bytes of 16
// windows of 64 found at once, then taken one after the other, looking 128
// bytes ahead at a time (a branch on whether the next stop lies in the
// same window as the last would be guessed wrong at every other line).
class StopFinder {
 public:
  StopFinder(const PlainScanner& scanner, std::string_view buf) : scanner_(scanner), buf_(buf) {}
  // The first stop byte at or after i, or the buffer's size.
  std::size_t Next(std::size_t i) {
    const std::size_t offset = i - base_;
    if (offset < windows_ * 64) {
      const std::size_t w = offset / 64;
      const unsigned shift = offset % 64;
      // The 128 bits from bit offset on, as two of 64 (the windows after
      // the last found are 0: no stop is read there).
      const std::uint64_t low = (masks_[w] >> shift) | ((masks_[w + 1] << 1) << (63 - shift));
      const std::uint64_t high = (masks_[w + 1] >> shift) | ((masks_[w + 2] << 1) << (63 - shift));
      const bool in_low = low != 0;
      const std::uint64_t bits = in_low ? low : high;
      if (bits != 0) return i + (in_low ? 0 : 64) + static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    return NextFar(i);
  }

 private:
  static constexpr std::size_t kWindows = 16;

  std::size_t NextFar(std::size_t i) {
    for (;;) {
      const std::size_t offset = i - base_;
      if (offset < windows_ * 64) {
        std::size_t w = offset / 64;
        if (const std::uint64_t m = masks_[w] >> (offset % 64)) return i + static_cast<std::size_t>(__builtin_ctzll(m));
        while (++w < windows_)
          if (masks_[w] != 0) return base_ + w * 64 + static_cast<std::size_t>(__builtin_ctzll(masks_[w]));
        i = base_ + windows_ * 64;
      }
      if (i + 64 > buf_.size()) {
        while (i < buf_.size() && !scanner_.IsStop(buf_[i])) ++i;
        return i;
      }
      base_ = i;
      windows_ = std::min(kWindows, (buf_.size() - i) / 64);
      scanner_.StopMasks(buf_.data() + i, windows_, masks_);
      masks_[windows_] = masks_[windows_ + 1] = 0;
    }
  }

  const PlainScanner& scanner_;
  std::string_view buf_;
  std::size_t base_ = 0;
  std::size_t windows_ = 0;  // found from base_ on
  std::uint64_t masks_[kWindows + 2];
};

// How far one run of lines may go, and how far it went.
struct LineRun {
  std::size_t most_lines;  // lines it may take
  std::size_t most_bytes;  // once their text bytes reach this, it stops
  std::size_t lines = 0;
  std::size_t text_bytes = 0;
  std::size_t taken = 0;  // input bytes, line ends and all
};

// Writes lines as before, their text and after (the line end with it).
struct LineCopier {
  const PlainScanner& scanner;
  const FixedForms& forms;
  const ShortBytes& before;
  const ShortBytes& after;

  // The lines from pos in buf, one after another, as long as they take the
  // shortest way, the output has not reached full_at (past which there is
  // room for the longest line) and run's limits allow: written from out
  // on. Gives where the output ends; run says what was taken.
  char* Copy(std::string_view buf, std::size_t pos, StopFinder& stops, char* out, const char* full_at,
             LineRun& run) const {
    const char* const data = buf.data();
    const std::size_t size = buf.size();
    const std::size_t start = pos;
    // Kept here, where the bytes written cannot touch them, so that they
    // stay in registers.
    const ShortBytes prefix = before, suffix = after;
    const bool checks_echo = forms.checks_echo();
    std::size_t lines = 0, bytes = 0;
    while (out < full_at && lines < run.most_lines && bytes < run.most_bytes) {
      std::size_t n = stops.Next(pos) - pos;
      if (pos + n + 1 >= size) break;
      const char* p = data + pos;
      std::size_t end = p[n] == '\n' ? 1 : p[n] == '\r' && p[n + 1] == '\n' ? 2 : 0;
      char* text_end;
      if (end != 0) {
        if (n > kLinePiece || (checks_echo && !scanner.PlainLine({p, n}))) break;
        char* text = PutShort(out, prefix);
        // Lines of every length up to 128 in one fixed move (short ones in
        // a short move): few branches on the length to guess wrong.
        if (n <= 32 && pos + 32 <= size) {
          CopyBlocks<2>(text, p);
        } else if (n <= 128 && pos + 128 <= size) {
          CopyBlocks<8>(text, p);
        } else {
          std::memcpy(text, p, n);
        }
        text_end = text + n;
      } else {
        text_end = PutFormedLine(out, buf, pos, n, end, stops);
        if (text_end == nullptr) break;
      }
      out = PutShort(text_end, suffix);
      pos += n + end;
      ++lines;
      bytes += n;
    }
    run.lines = lines;
    run.text_bytes = bytes;
    run.taken = pos - start;
    return out;
  }

  // The line from pos, whose first stop byte, at pos + n, is not its end:
  // when it is whole in buf and every stop byte in it has a form of its
  // own, before and its text written at out, and where the text ends
  // there (n and end then the line's length and its line end's); null
  // where the line goes the longer way.
  char* PutFormedLine(char* out, std::string_view buf, std::size_t pos, std::size_t& n, std::size_t& end,
                      StopFinder& stops) const {
    const char* p = buf.data() + pos;
    const std::size_t rest = buf.size() - pos;
    // The line's stops, found once: where each is, and the bytes the text
    // takes written.
    unsigned char at[kLinePiece];
    static_assert(kLinePiece <= 256);
    std::size_t count = 0, written = 0;
    for (;;) {
      const auto b = static_cast<unsigned char>(p[n]);
      if (b == '\n' || (b == '\r' && p[n + 1] == '\n')) {
        end = b == '\n' ? 1 : 2;
        break;
      }
      const std::size_t size = forms.Of(b).size();
      if (size == 0 || n >= kLinePiece) return nullptr;
      at[count++] = static_cast<unsigned char>(n);
      written += size - 1 + (forms.guards_trigraphs() && b == '?' && n > 0 && p[n - 1] == '?');
      n = stops.Next(pos + n + 1) - pos;
      if (n + 1 >= rest) return nullptr;
    }
    written += n;
    if (n > kLinePiece || (forms.budget() != 0 && written > forms.budget())) return nullptr;

    out = PutShort(out, before);
    char* const text = out;
    const bool copy_by_blocks = n + 16 <= rest;
    std::size_t from = 0;
    const auto copy = [&](std::size_t to) {
      const std::size_t length = to - from;
      if (copy_by_blocks) {
        for (std::size_t i = 0; i < length; i += 16) CopyBlocks<1>(out + i, p + from + i);
      } else {
        std::memcpy(out, p + from, length);
      }
      out += length;
    };
    for (std::size_t k = 0; k < count; ++k) {
      copy(at[k]);
      const auto b = static_cast<unsigned char>(p[at[k]]);
      if (forms.guards_trigraphs() && b == '?' && at[k] > 0 && p[at[k] - 1] == '?') *out++ = '\\';
      const std::string_view form = forms.Of(b);
      std::memcpy(out, form.data(), form.size());
      out += form.size();
      from = at[k] + 1;
    }
    copy(n);
    // A batch line that echo would not print as it is: "echo." does, the
    // longer way.
    if (forms.checks_echo() && !scanner.PlainLine({text, written})) return nullptr;
    return out;
  }
};

}  // namespace kestryn
