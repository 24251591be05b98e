#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_attributes.h"
#include "platform/files.h"
#include "platform/in_out.h"

namespace kestryn {

// The attribute words the actions write.
namespace attribute_word {
inline constexpr std::uint16_t kNormal = 0x00;
inline constexpr std::uint16_t kReadOnly = 0x01;
inline constexpr std::uint16_t kHidden = 0x02;
inline constexpr std::uint16_t kSystem = 0x07;  // read-only, hidden and system
inline constexpr std::uint16_t kArchive = 0x20;
}  // namespace attribute_word

// A file opened by OpenExistingFile; empty when the name could not be opened.
struct CheckedFile {
  std::unique_ptr<AttributeFile> file;
  bool opened() const { return file != nullptr; }
};

// Opens a named file for reading and writing, else for reading only. A
// missing name, a directory or an invalid path gives an unopened file.
CheckedFile OpenExistingFile(const FileSystem& files, const std::string& name);

// Replaces the file's attribute word whole. False when the system refused
// any part of it; the programs do not look.
bool SetAttributeWord(const FileSystem& files, const std::string& name, std::uint16_t word);

// Sets the file's date to the zero date (listed as 00-00-80): 1980-01-01,
// time 00:00:00, local time.
bool ZeroFileDate(CheckedFile& file);

// The four report lines: year, size, attribute number and the attribute's
// text, the last without a line end.
void ShowFileInfo(InOut& io, const std::string& name, CheckedFile& file);

// Closes the file, if it is open.
void CloseCheckedFile(CheckedFile& file);

// The Info text chosen by a whole attribute word.
std::string_view AttributeText(std::uint16_t word);

}  // namespace kestryn
