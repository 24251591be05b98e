// The reader and the writer of stored DOS attribute words (user.DOSATTRIB
// values): any bytes at all, and values built from a random attribute word in
// every text and binary form it accepts, which must read back as that word.
// Each value is then written over with another word (UpdateDosAttrib): it
// reads back as the new word, a blob keeps its version and every field but
// the word, a text stays a text, and a value of an unknown form is left.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"

// --- The code under test.
#include "filetools/dos_attributes.h"

namespace {

using kestryn::fuzz::Bytes;
using kestryn::fuzz::Check;
using kestryn::fuzz::CheckEqual;
using kestryn::fuzz::Escaped;
using kestryn::fuzz::Fail;

std::optional<std::uint16_t> Parse(const std::string& value) { return kestryn::ParseDosAttrib(value); }
std::string Format(std::uint16_t word) { return kestryn::FormatDosAttrib(word); }
std::optional<std::string> Update(const std::string& old, std::uint16_t word) {
  return kestryn::UpdateDosAttrib(old, word);
}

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

// --- The writer, against a model of the blob's layout.

bool IsHexText(const std::string& t) {
  return t.size() >= 3 && t.size() <= 10 && (t.substr(0, 2) == "0x" || t.substr(0, 2) == "0X") &&
         t.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
}

// A value cut where a blob has its parts, by the layout alone: the text to
// the first NUL; aligned to 2 the version and the level; aligned to 4 the
// record, to the end of the value. Nothing when the value is no blob of
// versions 1 to 5 with room for its attribute word.
struct BlobParts {
  std::string text;
  std::string between;  // the NUL, version, level and padding
  std::uint32_t version = 0;
  std::string record;
};

std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

std::size_t WordOffset(std::uint32_t version) { return version == 1 ? 0 : 4; }

std::optional<BlobParts> Cut(const std::string& v) {
  const std::size_t nul = v.find('\0');
  if (nul == std::string::npos) return std::nullopt;
  const std::size_t version_at = (nul + 2) / 2 * 2;
  const std::size_t record_at = (version_at + 4 + 3) / 4 * 4;
  if (version_at + 4 > v.size()) return std::nullopt;
  BlobParts p;
  p.version = Le(v, version_at, 2);
  if (p.version < 1 || p.version > 5 || Le(v, version_at + 2, 2) != p.version) return std::nullopt;
  if (record_at + WordOffset(p.version) + 4 > v.size()) return std::nullopt;
  p.text = v.substr(0, nul);
  p.between = v.substr(nul, record_at - nul);
  p.record = v.substr(record_at);
  return p;
}

// Writes word over value and checks what comes out.
void Rewrite(const std::string& value, std::uint16_t word) {
  const std::optional<BlobParts> before = Cut(value);
  const std::size_t nul = value.find('\0');
  const bool text_only = nul == std::string::npos || nul + 1 == value.size();
  const std::optional<std::string> written = Update(value, word);
  // Bytes after the text that are no known blob: another program's record,
  // left as it is.
  if (!before && !text_only) {
    Check(!written.has_value(), "a value of an unknown form was replaced", Escaped(value));
    Check(kestryn::UnknownDosAttribVersion(value).has_value(), "an unknown form not named as one", Escaped(value));
    return;
  }
  Check(written.has_value(), "a value of a known form was not written over", Escaped(value));
  const std::string got = *written;
  Expect(got, word, "a value written over");
  if (!before) {
    const std::string want = nul == std::string::npos ? Format(word) : Format(word) + '\0';
    CheckEqual(got, want, "a text not written as the text form (its NUL kept)", value);
    return;
  }
  const std::optional<BlobParts> after = Cut(got);
  if (!after || after->version != before->version) {
    Fail("a blob written over lost its version", "value \"" + Escaped(value) + "\"\n    got \"" + Escaped(got) + "\"");
  }
  // The record: the same but for the word, and the word's valid flag.
  std::string record = before->record;
  const std::size_t word_at = WordOffset(before->version);
  for (int i = 0; i < 4; ++i)
    record[word_at + static_cast<std::size_t>(i)] = static_cast<char>(i < 2 ? word >> (8 * i) & 0xFF : 0);
  if (before->version >= 3) record[0] = static_cast<char>(record[0] | 1);
  CheckEqual(after->record, record, "a blob's record changed beyond its word", value);
  // The text: a word in it is the new word, with the same prefix and as many
  // digits as before where they suffice; other text stays as it was.
  if (IsHexText(before->text)) {
    const std::string& t = after->text;
    Check(IsHexText(t) && TextValue(t) == word, "the text before a blob does not hold the new word", Escaped(got));
    CheckEqual(t.substr(0, 2), before->text.substr(0, 2), "the text's 0x changed", value);
    const std::size_t digits = std::max(before->text.size() - 2, Format(word).size() - 2);
    CheckEqual(t.size() - 2, digits, "the text's digits", value);
  } else {
    CheckEqual(after->text, before->text, "text that holds no word changed", value);
  }
  // Where nothing moved, the bytes between text and record are the same too.
  if (after->text.size() == before->text.size())
    CheckEqual(after->between, before->between, "the bytes between text and record changed", value);
}

// The text form: with or without its NUL.
void TextForm(Bytes& in) {
  const std::uint32_t value = in.Word() | static_cast<std::uint32_t>(in.Word()) << 16;
  std::string text = HexText(in, value);
  const std::uint16_t want = TextValue(text);
  if (in.Byte() & 1) text.push_back('\0');
  Expect(text, want, "text form");
  Rewrite(text, in.Word());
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
  Rewrite(v, in.Word());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Any value is read without harm.
  const std::string raw(reinterpret_cast<const char*>(data), size);
  (void)Parse(raw);

  Bytes in(data, size);
  const std::uint16_t word = in.Word();
  Rewrite(raw, word);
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
