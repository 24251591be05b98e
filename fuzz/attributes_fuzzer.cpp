// The reader of stored DOS attribute words (user.DOSATTRIB values): any bytes
// at all, and values built from a random attribute word in every text and
// binary form it accepts, which must read back as that word.

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "platform/file_attributes.h"

namespace {

using kestryn::fuzz::Bytes;
using kestryn::fuzz::Check;
using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Escaped;
using kestryn::fuzz::Fail;

std::optional<std::uint16_t> Parse(const std::string& value) { return kestryn::ParseDosAttrib(value); }
std::string Format(std::uint16_t word) { return kestryn::FormatDosAttrib(word); }

// --- Building values.

void PutLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// "0x" (either case) and one to eight hex digits of either case, the word in
// the low four and anything above it.
std::string HexText(Bytes& in, std::uint32_t value) {
  const int digits = in.Int(1, 8);
  if (digits < 8) value &= (std::uint32_t{1} << (4 * digits)) - 1;
  std::string s = in.Byte() & 1 ? "0X" : "0x";
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kUpper[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    const unsigned d = value >> (4 * i) & 15;
    s.push_back(in.Byte() & 1 ? kUpper[d] : kLower[d]);
  }
  return s;
}

// The number the digits after "0x" stand for, cut to 16 bits.
std::uint16_t TextValue(const std::string& text) {
  return static_cast<std::uint16_t>(std::stoul(text.substr(2), nullptr, 16) & 0xFFFF);
}

std::string Show(const std::optional<std::uint16_t>& v) { return v ? std::to_string(*v) : "nothing"; }

void Expect(const std::string& value, std::optional<std::uint16_t> want, const char* form) {
  const std::optional<std::uint16_t> got = Parse(value);
  if (got != want) {
    Fail(std::string("attribute value read wrongly: ") + form,
         "value \"" + Escaped(value) + "\"\n    got " + Show(got) + ", want " + Show(want));
  }
}

// The text form: with or without its NUL.
void TextForm(Bytes& in) {
  const std::uint32_t value = in.Word() | static_cast<std::uint32_t>(in.Word()) << 16;
  std::string text = HexText(in, value);
  const std::uint16_t want = TextValue(text);
  if (in.Byte() & 1) text.push_back('\0');
  Expect(text, want, "text form");
}

// The file servers' blob: the text and its NUL, aligned to 2 the version and
// the level, aligned to 4 the record (flags word first from version 2 on),
// then anything. Broken on purpose now and then.
void BlobForm(Bytes& in) {
  const std::uint16_t word = in.Word();
  const std::uint32_t high = in.Word();
  std::optional<std::uint16_t> text_word;
  std::string v;
  switch (in.Int(0, 2)) {
    case 0: {
      const std::uint16_t t = in.Word();
      v = HexText(in, t);
      text_word = TextValue(v);
      break;
    }
    case 1: v = in.Take(in.Int(0, 12)); break;  // text that may be anything
    default: break;                             // no text at all
  }
  if (v.find('\0') != std::string::npos) v.resize(v.find('\0'));
  if (!text_word && v.size() >= 3 && v.size() <= 10 && (v.substr(0, 2) == "0x" || v.substr(0, 2) == "0X") &&
      v.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos) {
    text_word = TextValue(v);
  }
  v.push_back('\0');
  while (v.size() % 2) v.push_back(static_cast<char>(in.Byte()));
  const int version = in.Int(0, 7);
  const int breakage = in.Int(0, 7);  // 0: the level differs, 1: the flags say invalid, 2: cut short
  PutLe(v, static_cast<std::uint32_t>(version), 2);
  PutLe(v, static_cast<std::uint32_t>(breakage == 0 ? version + 1 : version), 2);
  while (v.size() % 4) v.push_back(static_cast<char>(in.Byte()));
  bool valid = version >= 1 && version <= 5 && breakage != 0;
  if (version >= 2) {
    std::uint32_t flags = in.Word() & ~1u;
    if (!(breakage == 1 && version >= 3))
      flags |= 1;
    else
      valid = false;
    PutLe(v, flags, 4);
  }
  PutLe(v, word | high << 16, 4);
  if (breakage == 2) {
    v.resize(v.size() - static_cast<std::size_t>(in.Int(1, 4)));
    valid = false;
  } else {
    v += in.Take(in.Int(0, 16));  // whatever a later version adds
  }
  // The text, when it is one, is trusted first.
  const std::optional<std::uint16_t> want = text_word ? text_word
                                            : valid   ? std::optional<std::uint16_t>(word)
                                                      : std::nullopt;
  Expect(v, want, "binary form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Any value is read without harm.
  const std::string raw(reinterpret_cast<const char*>(data), size);
  (void)Parse(raw);

  Bytes in(data, size);
  const std::uint16_t word = in.Word();
  // The form written reads back, and is "0x" and lower-case digits.
  const std::string written = Format(word);
  Expect(written, word, "the written form");
  CheckEqual(written.substr(0, 2), std::string("0x"), "written form without 0x");
  CheckEqual(written.find_first_not_of("0123456789abcdef", 2), std::string::npos, "written form not lower-case hex",
             written);
  Check(written.size() == 3 || written[2] != '0', "written form with a leading zero", written);

  while (!in.empty()) {
    if (in.Byte() & 1)
      TextForm(in);
    else
      BlobForm(in);
  }
  return 0;
}
