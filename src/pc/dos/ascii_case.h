#pragma once

// Lower-casing of plain ASCII letters, the one way for every name the door
// and its tools compare or map: names in configuration, on the host's disk
// and in archives. Unlike std::tolower it never depends on a locale, and
// bytes above 7Fh stay as they are (DOS's own case table is pc/dos/country).

#include <string>
#include <string_view>

namespace pc {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace pc
