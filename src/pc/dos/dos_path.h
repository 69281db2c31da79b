#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

// A path as DOS was given it, split but not yet looked up.
struct DosPath {
  bool hostAbsolute = false;  // began with "/": a host path, used as it is
  char drive = 0;             // upper-case drive letter, 0 when none was given
  bool rooted = false;        // starts at the drive's root rather than its current directory
  std::vector<std::string> components;  // as given, "." and ".." included
  bool endsWithSeparator = false;
};

// Both "\" and "/" separate; empty components (doubled separators) are dropped.
DosPath ParseDosPath(std::string_view text);

bool IsSeparator(char c);
bool HasWildcards(std::string_view name);
// A component that no host name may be built from: empty, control bytes, or a
// colon past the drive.
bool IsUnusableComponent(std::string_view component);

}  // namespace pc::dos
