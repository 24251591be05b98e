/*
 * Reports on one open file as text and turns an attribute word into a sentence. Year and size come
 * from the open file itself, while the word is looked up by name first; that word is then used
 * twice, as hex digits and as the key of a table. A stamp, size or word that cannot be read counts
 * as 0, so the report keeps its shape.
 */
#include "filetools/dos_files.h"

#include <array>
#include <optional>
#include <utility>

namespace kestryn {
namespace {

// Looked up by the whole word, so a value missing here, such as 0x03, gets kInvalidEntry. The
// leading blanks in some texts are part of the output.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 12> kAttributeTexts{{
    {0x00, "This file is a normal file."},
    {0x01, "This file is a read-only file."},
    {0x02, "This file is a hidden file."},
    {0x04, "This file is a system file."},
    {0x07, " This file is read-only & hidden"},
    {0x08, " This is a volume label - not a file."},
    {0x10, " This is a directory - not a file."},
    {0x20, "This is a normal, archived file."},
    {0x21, "file is read-only, archived file"},
    {0x22, "This is a hidden, archived file."},
    {0x24, "File is a system, archived file."},
    {0x27, "File is system file."},
}};
constexpr std::string_view kInvalidEntry = " Invalid entry returned..";

constexpr unsigned kDosFirstYear = 1980;

// A number right-aligned in width columns; a longer one takes more.
std::string RightAligned(std::uint64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::string FourHexDigits(std::uint16_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(4, '0');
  // Fills from the right: 0x0027 gives 7, then 2, then two zeros.
  for (int i = 3; i >= 0; --i, word = static_cast<std::uint16_t>(word >> 4)) hex[i] = kDigits[word & 0xF];
  return hex;
}

}  // namespace

std::string_view AttributeText(std::uint16_t word) {
  for (const auto& [value, text] : kAttributeTexts) {
    if (value == word) return text;
  }
  return kInvalidEntry;
}

void ShowFileInfo(InOut& io, const std::string& name, AttributeFile& file) {
  const DosStamp stamp = file.Stamp().value_or(DosStamp{});
  const std::uint64_t size = file.Size().value_or(0);
  // The name names the open file; should it have gone since, the open file
  // still answers.
  const std::optional<std::uint16_t> by_name = GetDosAttributes(io.files(), name);
  // Testing the optional, not its value, keeps a word of 0 (a normal file) as an answer.
  const std::uint16_t word = by_name ? *by_name : file.Attributes().value_or(0);
  io.WriteString("Year of the file ->");
  // The top seven bits of a DOS date count years from 1980: 0x5A21 >> 9 is 45, so 2025; date 0
  // gives 1980.
  io.WriteString(RightAligned(kDosFirstYear + (stamp.date >> 9), 10));
  io.WriteLn();
  io.WriteString("The file's size is ->");
  io.WriteString(RightAligned(size, 6));
  io.WriteLn();
  io.WriteString("The attribute number of file ->");
  io.WriteString(FourHexDigits(word));
  io.WriteLn();
  io.WriteString(AttributeText(word));
}

}  // namespace kestryn
