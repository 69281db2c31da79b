#pragma once

// The case of plain ASCII letters, the one way for every name the door and
// its tools compare or map: names in configuration, on the host's disk and
// in archives, drive letters. Unlike std::tolower and std::toupper it never
// depends on a locale, and bytes above 7Fh stay as they are (DOS's own case
// table is pc/dos/country).

#include <algorithm>
#include <string>
#include <string_view>

namespace pc {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

inline std::string AsciiLowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace pc
