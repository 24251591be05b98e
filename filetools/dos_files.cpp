#include "filetools/dos_files.h"
#include "platform/console/in_out.h"
#include "platform/posix/file_system.h"

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

namespace kestryn {
namespace {

void Fail(int* err, int e) {
  if (err) *err = e;
}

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

bool Report(const AttributeProblem& p, AttributeProblem* out) {
  if (out) *out = p;
  return !p;
}

}  // namespace

std::unique_ptr<AttributeFile> OpenExistingFile(const FileSystem& files, const std::string& name, int* err) {
  std::unique_ptr<MetadataFile> file = MetadataFile::Open(files, name, err);
  if (!file) return nullptr;
  // The descriptor's own status, as its open saw it: no call more.
  const FileStatus status = file->opened();
  return std::make_unique<AttributeFile>(std::move(file), status);
}

AttributeFile::AttributeFile(std::unique_ptr<MetadataCalls> calls) : calls_(std::move(calls)) {
  status_ = calls_->Status().value_or(FileStatus{});
}

bool AttributeFile::Refresh(int* err) {
  const std::optional<FileStatus> st = calls_->Status(err);
  if (!st) return false;
  status_ = *st;
  return true;
}

std::optional<DosStamp> AttributeFile::Stamp(int* err) const {
  const std::optional<DosStamp> stamp = DosStampOf(std::chrono::floor<std::chrono::seconds>(status_.modification_time));
  if (!stamp) Fail(err, EOVERFLOW);
  return stamp;
}

std::optional<std::uint16_t> AttributeFile::Attributes(int* err) const {
  const AttributeReading r = Read();
  if (!r.word) Fail(err, r.problem.err != 0 ? r.problem.err : EIO);
  return r.word;
}

AttributeProblem AttributeFile::SetWord(std::uint16_t word) {
  return WriteAttributeWord(*calls_, status_, word, &status_);
}

AttributeProblem AttributeFile::SetStamp(DosStamp stamp) { return SetFileStamp(*calls_, status_, stamp, &status_); }

int AttributeFile::Close() { return calls_->Close(); }

std::optional<std::uint16_t> GetDosAttributes(const FileSystem& files, const std::string& name, int* err) {
  int e = 0;
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, name, &e);
  if (!file) {
    if (e == EISDIR) return dos_attr::kDirectory;
    Fail(err, e);
    return std::nullopt;
  }
  return file->Attributes(err);
}

bool SetAttributeWord(AttributeFile& file, std::uint16_t word, AttributeProblem* problem) {
  return Report(file.SetWord(word), problem);
}

bool SetAttributeWord(const FileSystem& files, const std::string& name, std::uint16_t word, int* err) {
  Fail(err, 0);
  int e = 0;
  std::unique_ptr<AttributeFile> file = OpenExistingFile(files, name, &e);
  if (!file) {
    Fail(err, e);
    return false;
  }
  AttributeProblem p;
  if (!SetAttributeWord(*file, word, &p)) {
    Fail(err, p.err != 0 ? p.err : EIO);
    return false;
  }
  return true;
}

bool ZeroFileDate(AttributeFile& file, AttributeProblem* problem) {
  return Report(file.SetStamp(DosStamp{0, 0}), problem);
}

int CloseCheckedFile(std::unique_ptr<AttributeFile>& file) {
  if (!file) return 0;
  int e = file->Close();
  file.reset();
  return e;
}

std::string_view AttributeText(std::uint16_t word) {
  for (const auto& [value, text] : kAttributeTexts) {
    if (value == word) return text;
  }
  return kInvalidEntry;
}

AttributeProblem ShowFileInfo(InOut& io, const std::string& name, AttributeFile& file) {
  (void)name;  // the open file answers, whatever the name leads to now
  const DosStamp stamp = file.Stamp().value_or(DosStamp{});
  const AttributeReading reading = file.Read();
  io.WriteString("Year of the file ->");
  io.WriteString(RightAligned(kDosFirstYear + (stamp.date >> 9), 10));
  io.WriteLn();
  io.WriteString("The file's size is ->");
  io.WriteString(RightAligned(file.Size(), 6));
  io.WriteLn();
  // A word that cannot be read is not guessed at.
  if (!reading.word) return reading.problem;
  io.WriteString("The attribute number of file ->");
  io.WriteString(FourHexDigits(*reading.word));
  io.WriteLn();
  io.WriteString(AttributeText(*reading.word));
  return reading.problem;
}

}  // namespace kestryn
