#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

// A valid DOS 8.3 name: one to eight name characters, optionally a dot and one
// to three more. With ignoreCase, lower-case letters count as their capitals.
bool IsValidShortName(std::string_view name, bool ignoreCase = false);

// The alias of a host name that is no 8.3 name: the first three characters
// an 8.3 name may hold, "~", four letters or digits worked out from the whole
// host name, and the extension cut to three. It depends on nothing but the name, so a file keeps it
// whatever else comes into or leaves its directory, and every process that
// looks at the directory sees the same. `attempt` above 0 gives the further
// aliases a name takes when the first one is already another file's name.
std::string AliasOf(std::string_view hostName, unsigned attempt = 0);

// The upper-case 8.3 name of every host name of one directory, in the order
// given. Names that are valid 8.3 names keep themselves; names that are one
// apart from case show in capitals (the first of several that differ only in
// case, in host-name order, when the capitals are no file's own name); every
// other name shows under its alias. Only a clash, which the 1,336,336 values
// of the alias's four characters make rare among names that share their first
// three and their extension, moves an alias to its next attempt, the later
// name in host order giving way.
std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames);

// The names that earlier versions gave the same directory ("STEM~N.EXT", N
// counted up over the directory's names in host order). Listings written then
// may hold them, so a look-up that finds nothing else still tries them.
std::vector<std::string> EarlierShortNames(const std::vector<std::string>& hostNames);
// Whether a name has the form of those (a "~" and digits closing its stem).
bool HasEarlierAliasForm(std::string_view name);

// ASCII upper-casing, as DOS folds file names.
std::string UpperAscii(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace pc::dos
