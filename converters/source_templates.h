#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kestryn {

// How a language's string literals hold a line's text (which characters
// they cannot hold as they are, and what stands for them).
enum class TextSyntax { kModula2, kPascal, kC, kLisp, kBasic, kBatch };

enum class Language { kModula2, kPascal, kC, kLisp, kQuickBasic, kGwBasic, kBatch };
inline constexpr std::size_t kLanguageCount = 7;

// Everything that differs between the seven target languages.
struct SourceTemplate {
  std::span<const std::string_view> box_rows;  // 8 or 11 rows of 54 characters
  std::string_view output_prompt;              // "[MOD]->" ...
  std::string_view output_extension;           // "MOD" ...
  std::span<const std::string_view> header_lines;
  std::string_view line_prefix;
  std::string_view line_suffix;
  std::span<const std::string_view> extra_lines;
  std::span<const std::string_view> trailer_lines;
  bool numbered = false;  // GW-BASIC line numbers
  TextSyntax syntax = TextSyntax::kC;
  // A piece of a line too long for one statement, that the next piece goes
  // on from on the same printed line: "WRITE('" ... "');".
  std::string_view continued_prefix;
  std::string_view continued_suffix;
  Language language = Language::kC;  // whose template it is
};

const SourceTemplate& TemplateFor(Language language);

inline constexpr std::size_t kBoxWidth = 54;
inline constexpr std::string_view kInputPrompt = "[DOC]->";
inline constexpr std::string_view kInputExtension = "DOC";

}  // namespace kestryn
