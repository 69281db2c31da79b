#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_error.h"

namespace pc::dos {

// One host directory entry and the 8.3 name DOS sees it under.
struct DirectoryEntry {
  std::string hostName;
  std::string shortName;
};

// Every entry of a host directory but "." and "..", in order of their 8.3 names.
DosResult<std::vector<DirectoryEntry>> ListHostDirectory(const std::string& hostDirectory);

// The entry a DOS path component names: the host name spelt exactly as given,
// else the entry whose 8.3 name (or alias) it is, else a host name that
// differs only in case, else the entry an earlier version's alias names.
// FindInListing is the plain way that defines it; FindHostName answers the
// same from the directory's index, or from an lstat() of likely spellings.
std::optional<std::string> FindHostName(const std::string& hostDirectory,
                                        std::string_view component);
const DirectoryEntry* FindInListing(const std::vector<DirectoryEntry>& listing,
                                    std::string_view component);

// The 8.3 name of one host entry, as its directory shows it.
std::string ShortNameOf(const std::string& hostDirectory, const std::string& hostName);

std::string JoinHostPath(const std::string& directory, std::string_view name);
// The same, in place: a host path grown one name at a time.
void AppendHostName(std::string& path, std::string_view name);
bool IsHostDirectory(const std::string& hostPath);
// Renames a host entry without ever replacing what stands at `to`, also when
// another process makes that name at the same moment: 0, or the errno
// (EEXIST when the name is taken).
int RenameHostNoReplace(const std::string& from, const std::string& to);

}  // namespace pc::dos
