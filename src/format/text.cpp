/*
 * Pads, centres, cuts and trims text into new strings. Limited caps padding widths and repeat
 * counts at 255, but text that is already longer passes through the padding functions whole.
 */
#include "format/text.h"

#include <algorithm>

namespace format {
namespace {

bool IsBlankOrControl(char c) {
  // Without the unsigned cast, bytes above 127 could be negative and would be trimmed as blanks.
  return static_cast<unsigned char>(c) <= 32;
}

size_t Limited(size_t width) {
  return std::min(width, kMaxText);
}

}  // namespace

std::string CutText(std::string_view text, size_t length) {
  return std::string(text.substr(0, length));
}

std::string PadRight(std::string_view text, size_t width) {
  std::string result(text);
  if (result.size() < Limited(width)) result.append(Limited(width) - result.size(), ' ');
  return result;
}

std::string PadLeft(std::string_view text, size_t width) {
  if (text.size() >= Limited(width)) return std::string(text);
  return std::string(Limited(width) - text.size(), ' ') + std::string(text);
}

std::string CenterText(std::string_view text, size_t width) {
  width = Limited(width);
  if (text.size() >= width) return std::string(text);
  // An odd blank goes to the right: "abc" in width 6 gets one blank before it and, from PadRight,
  // two after.
  size_t before = (width - text.size()) / 2;
  return PadRight(std::string(before, ' ') + std::string(text), width);
}

std::string RepeatChar(char c, size_t count) {
  return std::string(Limited(count), c);
}

std::string TrimBlanks(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlankOrControl(text[first])) ++first;
  return TrimRightBlanks(text.substr(first));
}

std::string TrimRightBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

}  // namespace format
