/*
 * Translates between DOS names and host directory entries. ListHostDirectory reads a directory and
 * pairs each entry with an 8.3 name, and FindInListing searches such a list in passes of falling
 * preference. FindHostName and ShortNameOf use that listing when GeneralLookups() is set, and
 * otherwise turn to the directory's index. The remaining functions join host paths, test for a
 * directory and rename entries.
 */
#include "pc/dos/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "pc/dos/directory_index.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/short_name.h"
#include "pc/dos/spelling_probe.h"

namespace pc::dos {

DosResult<std::vector<DirectoryEntry>> ListHostDirectory(const std::string& hostDirectory) {
  DIR* directory = opendir(hostDirectory.c_str());
  if (directory == nullptr) {
    uint16_t error = DosErrorFromErrno(errno);
    // Here ENOENT means the directory itself is missing, which DOS reports as a bad path and not
    // as a missing file.
    return {error == kFileNotFound ? uint16_t{kPathNotFound} : error, {}};
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(directory);
  // The result is matched to names by position, so neither vector may be reordered before the loop
  // below has paired them.
  std::vector<std::string> shortNames = AssignShortNames(names);
  std::vector<DirectoryEntry> listing;
  listing.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    listing.push_back({std::move(names[i]), std::move(shortNames[i])});
  }
  std::sort(listing.begin(), listing.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.shortName < b.shortName;
  });
  return {kOk, std::move(listing)};
}

const DirectoryEntry* FindInListing(const std::vector<DirectoryEntry>& listing,
                                    std::string_view component) {
  // Each pass covers the whole listing before the next begins, so an exact spelling near the end
  // still beats an 8.3 match near the start.
  for (const DirectoryEntry& entry : listing) {
    if (entry.hostName == component) return &entry;
  }
  std::string upper = UpperAscii(component);
  for (const DirectoryEntry& entry : listing) {
    if (entry.shortName == upper) return &entry;
  }
  const DirectoryEntry* folded = nullptr;
  for (const DirectoryEntry& entry : listing) {
    // Several names may differ only in case: the first in host order wins, so
    // that the choice does not move between calls.
    if (EqualIgnoringCase(entry.hostName, component) &&
        (folded == nullptr || entry.hostName < folded->hostName)) {
      // Asked for "notes.text" among "Notes.text" and "NOTES.text", this keeps "NOTES.text", since
      // "O" sorts before "o".
      folded = &entry;
    }
  }
  if (folded != nullptr || !HasEarlierAliasForm(upper) || !IsValidShortName(upper)) return folded;
  std::vector<std::string> hostNames;
  for (const DirectoryEntry& entry : listing) hostNames.push_back(entry.hostName);
  std::vector<std::string> earlier = EarlierShortNames(hostNames);
  for (size_t i = 0; i < listing.size(); ++i) {
    // Aliases are matched to entries by position, so hostNames has to keep the listing's order.
    if (earlier[i] == upper) return &listing[i];
  }
  return nullptr;
}

std::optional<std::string> FindHostName(const std::string& hostDirectory,
                                        std::string_view component) {
  if (component == "." || component == "..") return std::nullopt;
  if (GeneralLookups()) {
    auto listing = ListHostDirectory(hostDirectory);
    const DirectoryEntry* entry = listing.ok() ? FindInListing(listing.value, component) : nullptr;
    if (entry == nullptr) return std::nullopt;
    return entry->hostName;
  }
  auto status = StatusOfDirectory(hostDirectory);
  if (!status) return std::nullopt;
  auto index = KeptIndexOf(hostDirectory, *status);
  // Without a kept index, likely spellings are tried first, because building one means reading the
  // whole directory. A failed probe settles nothing; the index then decides.
  if (!index) {
    if (auto probed = ProbeHostSpelling(hostDirectory, component)) return probed;
    index = IndexOfDirectory(hostDirectory, &*status);
  }
  if (!index) return std::nullopt;
  auto entry = index->Find(component);
  if (!entry) return std::nullopt;
  return std::move(entry->hostName);
}

std::string ShortNameOf(const std::string& hostDirectory, const std::string& hostName) {
  // A valid 8.3 name is always its own, whatever else the directory holds.
  if (IsValidShortName(hostName)) return hostName;
  if (GeneralLookups()) {
    auto listing = ListHostDirectory(hostDirectory);
    for (const DirectoryEntry& entry : listing.value) {
      if (entry.hostName == hostName) return entry.shortName;
    }
  } else if (auto index = IndexOfDirectory(hostDirectory)) {
    if (auto entry = index->FindHostName(hostName)) return std::move(entry->shortName);
  }
  // Reached when the entry is not found or the directory cannot be read. The result need not fit
  // 8.3: "LongFileName.text" becomes "LONGFILENAME.TEXT".
  return UpperAscii(hostName);
}

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  AppendHostName(path, name);
  return path;
}

void AppendHostName(std::string& path, std::string_view name) {
  if (name.empty()) return;
  // An empty path gets a slash too, so "" and "/" both give "/bin" for the name "bin".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
}

int RenameHostNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link refuses a taken name too. A
  // directory cannot be linked; for it the look first is all there is.
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) return errno;
  if (S_ISREG(info.st_mode)) {
    // The new name must stand before the old one is removed; if link() fails, the entry keeps its
    // old name.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
  }
  // lstat() does not follow links, so even a dangling link at the target counts as a taken name.
  if (lstat(to.c_str(), &info) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsHostDirectory(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace pc::dos
