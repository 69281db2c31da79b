#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/dos/host_directory.h"

namespace pc::dos {

// Before any listing, the spellings a DOS name most likely has on the host:
// as given, then in capitals, one lstat() each. A name spelt so is the one a
// look-up in the whole directory gives (the exact spelling comes first, and
// the capitals are their own 8.3 name or else the first in host order of the
// names that differ from them only in case). Nothing found says nothing: the
// directory must then be read.
std::optional<std::string> ProbeHostSpelling(const std::string& hostDirectory,
                                             std::string_view component);
// The same with the 8.3 name, which a probe settles only for a spelling that
// is a valid 8.3 name itself: a longer name's alias may depend on the rest
// of the directory.
std::optional<DirectoryEntry> ProbeShortSpelling(const std::string& hostDirectory,
                                                 std::string_view component);

}  // namespace pc::dos
