/*
 * Splits a path by its text alone, without touching the disk, and offers the character tests that
 * go with it. A leading slash or drive letter is settled first, and the rest is cut at separators.
 */
#include "pc/dos/dos_path.h"

#include <algorithm>
#include <cctype>

#include "pc/dos/ascii_case.h"

namespace pc::dos {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool HasWildcards(std::string_view name) {
  for (char c : name) {
    if (c == '*' || c == '?') return true;
  }
  return false;
}

bool IsUnusableComponent(std::string_view component) {
  if (component.empty()) return true;
  for (char c : component) {
    // The cast keeps bytes from 0x80 up, negative where char is signed, from passing as control
    // bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == ':') return true;
  }
  return false;
}

DosPath ParseDosPath(std::string_view text) {
  DosPath path;
  if (!text.empty() && text.front() == '/') {
    path.hostAbsolute = true;
  } else if (text.size() >= 2 && text[1] == ':' &&
             std::isalpha(static_cast<unsigned char>(text[0]))) {
    path.drive = AsciiUpper(text[0]);
    text.remove_prefix(2);
  }
  // Tested after the drive is removed: "C:\A" is rooted, "C:A" is not.
  path.rooted = !text.empty() && IsSeparator(text.front());
  path.endsWithSeparator = !text.empty() && IsSeparator(text.back());
  // One allocation for the components, not one for each doubling.
  path.components.reserve(
      1 + static_cast<size_t>(std::count_if(text.begin(), text.end(), IsSeparator)));
  size_t start = 0;
  // After the last component start becomes size + 1, which ends the loop; "\A\\B" yields A and B.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > start) path.components.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

}  // namespace pc::dos
