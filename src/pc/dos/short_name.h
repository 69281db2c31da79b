#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

// A valid DOS 8.3 name: one to eight name characters, optionally a dot and one
// to three more. With ignoreCase, lower-case letters count as their capitals.
bool IsValidShortName(std::string_view name, bool ignoreCase = false);

// The upper-case 8.3 name of every host name of one directory, in the order
// given. Names that are valid 8.3 names apart from case keep themselves in
// capitals; every other name (and a name whose capitals another file already
// holds) gets an alias "STEM~N.EXT". The result depends only on the set of
// names, so an alias stays the same while the directory does not change.
std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames);

// ASCII upper-casing, as DOS folds file names.
std::string UpperAscii(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace pc::dos
