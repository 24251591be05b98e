#include "platform/testing/byte_doubles.h"

namespace kestryn {

int ScriptedBytes::Read(int timeout_ms) {
  while (chunk_ < chunks_.size()) {
    const std::string& c = chunks_[chunk_];
    if (pos_ < c.size()) {
      ++consumed_;
      return static_cast<unsigned char>(c[pos_++]);
    }
    // The end of a chunk is a pause in typing.
    ++chunk_;
    pos_ = 0;
    if (timeout_ms >= 0 && chunk_ < chunks_.size()) return kTimeout;
  }
  return kEnd;
}

}  // namespace kestryn
