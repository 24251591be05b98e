#include "platform/posix/dos_text.h"

#include <cstdint>
#include <cstring>

#include "platform/posix/files.h"
#include "platform/text/marks.h"

namespace kestryn {

std::size_t DosRunEnd(std::string_view text) {
  using Block = unsigned char __attribute__((vector_size(16)));
  std::size_t n = 0;
  for (; n + sizeof(Block) <= text.size(); n += sizeof(Block)) {
    Block b;
    std::memcpy(&b, text.data() + n, sizeof b);
    const auto hit = (b == '\r') | (b == '\n') | (b == kEndMark);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; n < text.size(); ++n) {
    const auto c = static_cast<unsigned char>(text[n]);
    if (c == '\r' || c == '\n' || c == kEndMark) break;
  }
  return n;
}

int DosTextReader::Get() {
  for (;;) {
    const int b = file_.Get();
    if (b == InputFile::kEnd) return b;
    if (!pairing_.IsPairedLf(static_cast<unsigned char>(b))) return b;
  }
}

int DosTextReader::ReadChar() {
  const int b = Get();
  if (b == '\r' || b == '\n') return kLineEnd;
  return b;
}

std::string_view DosTextReader::Peek() {
  std::string_view b = file_.Buffered();
  if (b.empty() && file_.Fill()) b = file_.Buffered();
  if (pairing_.after_cr() && !b.empty()) {
    pairing_.Reset();
    if (b.front() == '\n') {
      file_.Skip(1);
      return Peek();
    }
  }
  return b;
}

void DosTextReader::Skip(std::size_t n) {
  file_.Skip(n);
  if (n > 0) pairing_.Reset();
}

void DosTextReader::SkipLineEnd() { Get(); }

bool DosTextReader::AtEnd() {
  if (ended_) return true;
  const std::string_view b = Peek();
  if (b.empty() || static_cast<unsigned char>(b.front()) == kEndMark) ended_ = true;
  return ended_;
}

void DosTextReader::ReadLine(std::string& line) {
  line.clear();
  ReadLine([&line](std::string_view piece) {
    line.append(piece);
    return true;
  });
}

void DosTextReader::ReadLine(const std::function<bool(std::string_view)>& piece) {
  for (;;) {
    if (ended_) return;
    const std::string_view buffered = Peek();
    if (buffered.empty()) {
      ended_ = true;
      return;
    }
    // Plain text is handed over a buffer at a time.
    const std::size_t n = DosRunEnd(buffered);
    const std::string_view run = buffered.substr(0, n);
    Skip(run.size());
    if (!run.empty() && !piece(run)) return;
    if (n == buffered.size()) continue;
    if (static_cast<unsigned char>(buffered[n]) == kEndMark) {
      ended_ = true;
      return;
    }
    SkipLineEnd();
    return;
  }
}

}  // namespace kestryn
