#include "platform/posix/dos_text.h"

#include "platform/text/marks.h"

namespace kestryn {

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
    constexpr char kRunEnds[] = {'\r', '\n', static_cast<char>(kEndMark)};
    const std::size_t n = buffered.find_first_of(std::string_view(kRunEnds, sizeof kRunEnds));
    const std::string_view run = buffered.substr(0, n);
    Skip(run.size());
    if (!run.empty() && !piece(run)) return;
    if (n == std::string_view::npos) continue;
    if (static_cast<unsigned char>(buffered[n]) == kEndMark) {
      ended_ = true;
      return;
    }
    SkipLineEnd();
    return;
  }
}

}  // namespace kestryn
