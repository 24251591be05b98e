#include "filetools/dos_attributes.h"

#include "platform/posix/file_metadata.h"

#include <ctime>

namespace kestryn {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" and one to eight hex digits.
std::optional<std::uint16_t> ParseHexText(std::string_view text) {
  if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return std::nullopt;
  }
  std::uint32_t v = 0;
  for (char c : text.substr(2)) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return static_cast<std::uint16_t>(v & 0xFFFF);
}

std::uint32_t Le16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t Le32(std::string_view b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// Where a file server's blob keeps what it says: the hex string with its
// NUL, aligned to 2 the version (16 bits) and the union's level (16 bits,
// the same number), aligned to 4 the version's record. Version 1 starts with
// the attribute word, versions 2 to 5 with a flags word and then the
// attribute word; for 3 to 5 bit 0 of the flags says whether the word is
// valid. Everything after the word (sizes, times) is the record's own.
struct BlobLayout {
  std::size_t text_end;  // the NUL after the text
  std::size_t version_at;
  std::size_t record_at;
  std::uint32_t version;
  std::size_t word_at;  // 32 bits, little-endian
  bool has_valid_flag() const { return version >= 3; }
};

std::size_t RecordAt(std::size_t version_at) { return (version_at + 4 + 3) & ~std::size_t{3}; }
std::size_t WordAt(std::uint32_t version, std::size_t record_at) { return version == 1 ? record_at : record_at + 4; }

// The blob after the text whose NUL is at text_end; nothing when the bytes
// are no blob of a known version.
std::optional<BlobLayout> FindBlob(std::string_view b, std::size_t text_end) {
  const std::size_t at = (text_end + 2) & ~std::size_t{1};
  if (at + 4 > b.size()) return std::nullopt;
  const std::uint32_t version = Le16(b, at);
  if (Le16(b, at + 2) != version || version < 1 || version > 5) return std::nullopt;
  const std::size_t rec = RecordAt(at);
  const std::size_t word_at = WordAt(version, rec);
  if (word_at + 4 > b.size()) return std::nullopt;
  return BlobLayout{text_end, at, rec, version, word_at};
}

std::optional<std::uint16_t> ParseBlob(std::string_view b, std::size_t text_end) {
  const std::optional<BlobLayout> blob = FindBlob(b, text_end);
  if (!blob) return std::nullopt;
  if (blob->has_valid_flag() && (Le32(b, blob->record_at) & 1) == 0) return std::nullopt;
  return static_cast<std::uint16_t>(Le32(b, blob->word_at) & 0xFFFF);
}

// The hex text for word in the place of old: its "0x" or "0X" kept, and as
// many digits as old had where the word fits in them, so that what follows
// the text stays where it was.
std::string HexTextLike(std::string_view old, std::uint16_t word) {
  std::string digits = FormatDosAttrib(word).substr(2);
  const std::size_t old_digits = old.size() - 2;
  if (digits.size() < old_digits) digits.insert(0, old_digits - digits.size(), '0');
  return std::string(old.substr(0, 2)) + digits;
}

}  // namespace

std::optional<std::uint16_t> ParseDosAttrib(std::string_view value) {
  std::size_t nul = value.find('\0');
  std::optional<std::uint16_t> text = ParseHexText(value.substr(0, nul));
  if (nul == std::string_view::npos || nul + 1 == value.size()) return text;
  std::optional<std::uint16_t> blob = ParseBlob(value, nul);
  // Versions up to 3 carry the word in both places; the text needs no
  // alignment, so it is trusted first.
  if (text) return text;
  return blob;
}

std::string FormatDosAttrib(std::uint16_t word) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[word & 0xF]);
    word = static_cast<std::uint16_t>(word >> 4);
  } while (word != 0);
  return "0x" + hex;
}

std::optional<unsigned> UnknownDosAttribVersion(std::string_view value) {
  const std::size_t nul = value.find('\0');
  if (nul == std::string_view::npos || nul + 1 == value.size()) return std::nullopt;
  if (FindBlob(value, nul)) return std::nullopt;
  const std::size_t at = (nul + 2) & ~std::size_t{1};
  return at + 2 <= value.size() ? static_cast<unsigned>(Le16(value, at)) : 0u;
}

std::optional<std::string> UpdateDosAttrib(std::optional<std::string_view> old, std::uint16_t word) {
  if (!old) return FormatDosAttrib(word);
  const std::size_t nul = old->find('\0');
  if (nul != std::string_view::npos && nul + 1 == old->size()) return FormatDosAttrib(word) + '\0';
  if (UnknownDosAttribVersion(*old)) return std::nullopt;
  const std::optional<BlobLayout> blob = nul == std::string_view::npos ? std::nullopt : FindBlob(*old, nul);
  if (!blob) return FormatDosAttrib(word);

  // The text is read before the blob: where it holds a word, it gets the new
  // one; text that holds none is kept as it is.
  const std::string_view old_text = old->substr(0, nul);
  const std::string text = ParseHexText(old_text) ? HexTextLike(old_text, word) : std::string(old_text);
  std::string value;
  std::size_t record_at = blob->record_at;
  if (text.size() == old_text.size()) {
    value.assign(*old);
    value.replace(0, text.size(), text);
  } else {
    // A longer text moves the blob: version and level, and the record from
    // its start to the end, each at its alignment again.
    value = text;
    value.push_back('\0');
    while (value.size() % 2) value.push_back('\0');
    const std::size_t version_at = value.size();
    value.append(old->substr(blob->version_at, 4));
    record_at = RecordAt(version_at);
    value.resize(record_at, '\0');
    value.append(old->substr(blob->record_at));
  }
  PutLe32(value, WordAt(blob->version, record_at), word);
  if (blob->has_valid_flag()) PutLe32(value, record_at, Le32(value, record_at) | 1);
  return value;
}

std::optional<DosStamp> DosStampOf(std::chrono::sys_seconds time) {
  const std::optional<std::tm> local = LocalTimeOf(time.time_since_epoch().count());
  if (!local) return std::nullopt;
  const std::tm& tm = *local;
  int year = tm.tm_year + 1900;
  if (year < 1980) return DosStamp{(0 << 9) | (1 << 5) | 1, 0};
  if (year > 2107) return DosStamp{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  auto date = static_cast<std::uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  auto time_word = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return DosStamp{date, time_word};
}

std::chrono::sys_seconds TimeOfDosStamp(DosStamp stamp) {
  std::tm tm{};
  tm.tm_year = 80 + (stamp.date >> 9);
  int month = (stamp.date >> 5) & 0xF;
  int day = stamp.date & 0x1F;
  tm.tm_mon = (month == 0 ? 1 : month) - 1;
  tm.tm_mday = day == 0 ? 1 : day;
  tm.tm_hour = stamp.time >> 11;
  tm.tm_min = (stamp.time >> 5) & 0x3F;
  tm.tm_sec = (stamp.time & 0x1F) * 2;
  tm.tm_isdst = -1;
  return std::chrono::sys_seconds{std::chrono::seconds{std::mktime(&tm)}};
}

}  // namespace kestryn
