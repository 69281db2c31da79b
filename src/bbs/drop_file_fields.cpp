/*
 * Turns single drop-file lines into numbers, flags and text, with a plain default in place of an
 * error when a number cannot be read.
 */
#include "bbs/drop_file_fields.h"

#include <charconv>

#include "format/case_map.h"

namespace bbs {

int32_t DropFileNumber(std::string_view line) {
  size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  size_t last = line.find_last_not_of(' ');
  std::string_view text = line.substr(first, last - first + 1);
  if (text.front() == '+') {
    text.remove_prefix(1);
    // from_chars accepts a minus sign but no plus, so without this check "+-5" would be read as
    // -5.
    if (!text.empty() && text.front() == '-') return 0;
  }
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text and fit 32 bits: "12abc" and "3000000000" both give 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

bool DropFileBoolean(std::string_view line, std::string_view word) {
  return format::UpperText(line) == word;
}

std::string DropFileString(std::string_view line, size_t maxLength) {
  return std::string(line.substr(0, maxLength));
}

}  // namespace bbs
