#pragma once

#include <cstddef>
#include <string_view>

namespace kestryn {

// The rule every reader of text and keys here shares: CR LF is one line end
// (one Enter), and so are a lone CR and a lone LF. Fed each byte as it is
// read, it says whether the byte is the LF of a CR LF, which belongs to the
// line end the CR already gave.
class CrLfPairing {
 public:
  bool IsPairedLf(unsigned char b) {
    const bool paired = after_cr_ && b == '\n';
    after_cr_ = b == '\r';
    return paired;
  }
  // The next byte starts afresh (whatever came last was not a CR).
  void Reset() { after_cr_ = false; }
  bool after_cr() const { return after_cr_; }

 private:
  bool after_cr_ = false;
};

// The length of the line end that stands at pos in buf: 2 for CR LF, 1 for
// a lone CR or LF; 0 for a CR that is buf's last byte, whose LF (if any) is
// still to come.
inline std::size_t LineEndLength(std::string_view buf, std::size_t pos) {
  if (buf[pos] != '\r') return 1;
  if (pos + 1 == buf.size()) return 0;
  return buf[pos + 1] == '\n' ? 2 : 1;
}

}  // namespace kestryn
