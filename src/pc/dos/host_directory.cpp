#include "pc/dos/host_directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "pc/dos/directory_index.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/short_name.h"

namespace pc::dos {

DosResult<std::vector<DirectoryEntry>> ListHostDirectory(const std::string& hostDirectory) {
  DIR* directory = opendir(hostDirectory.c_str());
  if (directory == nullptr) {
    uint16_t error = DosErrorFromErrno(errno);
    return {error == kFileNotFound ? uint16_t{kPathNotFound} : error, {}};
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(directory);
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
      folded = &entry;
    }
  }
  return folded;
}

std::optional<std::string> FindHostName(const std::string& hostDirectory,
                                        std::string_view component) {
  if (component == "." || component == "..") return std::nullopt;
  std::string exact = JoinHostPath(hostDirectory, component);
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) return std::string(component);
  auto index = IndexOfDirectory(hostDirectory);
  if (!index) return std::nullopt;
  const DirectoryEntry* entry = index->Find(component);
  if (entry == nullptr) return std::nullopt;
  return entry->hostName;
}

std::string ShortNameOf(const std::string& hostDirectory, const std::string& hostName) {
  if (auto index = IndexOfDirectory(hostDirectory)) {
    if (const DirectoryEntry* entry = index->FindHostName(hostName)) return entry->shortName;
  }
  return UpperAscii(hostName);
}

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  AppendHostName(path, name);
  return path;
}

void AppendHostName(std::string& path, std::string_view name) {
  if (name.empty()) return;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
}

bool HostPathExists(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0;
}

bool IsHostDirectory(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace pc::dos
