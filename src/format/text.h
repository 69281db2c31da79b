#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/case_map.h"
#include "format/path_text.h"

namespace format {

// Texts are at most 255 characters; a longer result is cut.
inline constexpr size_t kMaxText = 255;
std::string CutText(std::string_view text, size_t length = kMaxText);

// Blanks added up to width; longer text unchanged.
std::string PadRight(std::string_view text, size_t width);
std::string PadLeft(std::string_view text, size_t width);
// The text after (width - length) div 2 blanks, padded to width; longer text unchanged.
std::string CenterText(std::string_view text, size_t width);
std::string RepeatChar(char c, size_t count);
// Without leading and trailing characters of code 32 or below.
std::string TrimBlanks(std::string_view text);
std::string TrimRightBlanks(std::string_view text);

}  // namespace format
