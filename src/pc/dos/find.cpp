// Find first / find next over a host directory, with DOS wildcards on the
// 8.3 names and the DOS attribute filter.
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "pc/dos/attributes.h"
#include "pc/dos/file_stamp.h"
#include "pc/dos/file_system_impl.h"
#include "pc/dos/short_name.h"
#include "pc/dos/spelling_probe.h"
#include "pc/dos/wildcard.h"

namespace pc::dos {

struct FindListing {
  std::vector<DirectoryEntry> entries;
};

namespace {

constexpr uint8_t kFilteredBits = kHidden | kSystem | kDirectory;

// Normal files are always found; hidden, system and directory entries only
// when the search asks for each of their bits. Volume labels never exist here.
bool PassesAttributeFilter(uint8_t entryAttributes, uint8_t searchAttributes) {
  return (entryAttributes & kFilteredBits & ~searchAttributes) == 0;
}

bool ByShortName(const DirectoryEntry& a, const DirectoryEntry& b) {
  return a.shortName < b.shortName;
}

// The general way, the definition of what a search finds: the whole
// directory named and sorted, then searched entry by entry.
std::optional<std::vector<DirectoryEntry>> MatchingInListing(const std::string& hostDirectory,
                                                             const std::string& pattern) {
  auto listing = ListHostDirectory(hostDirectory);
  if (!listing.ok()) return std::nullopt;
  if (!HasWildcards(pattern)) {
    std::vector<DirectoryEntry> found;
    if (const DirectoryEntry* entry = FindInListing(listing.value, pattern)) {
      found.push_back(*entry);
      return found;
    }
    std::string plain = PlainPatternName(pattern);
    if (plain == UpperAscii(pattern)) return found;
    for (const DirectoryEntry& entry : listing.value) {
      if (entry.shortName == plain) found.push_back(entry);
    }
    return found;
  }
  std::vector<DirectoryEntry> matches;
  for (const DirectoryEntry& entry : listing.value) {
    if (MatchesWildcard(pattern, entry.shortName)) matches.push_back(entry);
  }
  return matches;
}

std::vector<DirectoryEntry> MatchingEntries(const DirectoryIndex& index,
                                            const std::string& pattern) {
  if (!HasWildcards(pattern)) {
    // A plain name finds that file by any name it opens under, long names
    // too, else the one 8.3 name the search would match it with.
    if (auto entry = index.Find(pattern)) return {std::move(*entry)};
    std::string plain = PlainPatternName(pattern);
    if (plain != UpperAscii(pattern)) {
      if (auto entry = index.FindShortName(plain)) return {std::move(*entry)};
    }
    return {};
  }
  WildcardPattern wanted(pattern);
  std::vector<DirectoryEntry> matches;
  auto consider = [&](std::string_view hostName, std::string_view shortName) {
    if (wanted.Matches(shortName))
      matches.push_back({std::string(hostName), std::string(shortName)});
  };
  // A pattern that begins with a character of its own matches only names
  // that begin with it.
  if (std::optional<char> initial = wanted.Initial()) {
    index.ForEachWithInitial(*initial, consider);
  } else {
    index.ForEach(consider);
  }
  // In order of their 8.3 names (unique in a directory), as the search
  // returns them.
  std::sort(matches.begin(), matches.end(), ByShortName);
  return matches;
}

// Nothing when the directory cannot be read.
std::optional<std::vector<DirectoryEntry>> MatchingInDirectory(
    const std::string& hostDirectory, const std::optional<DirectoryStatus>& status,
    const std::string& pattern) {
  if (GeneralLookups()) return MatchingInListing(hostDirectory, pattern);
  auto index = status ? KeptIndexOf(hostDirectory, *status) : nullptr;
  if (!index && !HasWildcards(pattern)) {
    // Most names asked for are spelt as the host spells them, or in
    // capitals: found so, the directory need not be read.
    if (auto probed = ProbeShortSpelling(hostDirectory, pattern)) {
      return std::vector<DirectoryEntry>{std::move(*probed)};
    }
  }
  if (!index) index = IndexOfDirectory(hostDirectory, status ? &*status : nullptr);
  if (!index) return std::nullopt;
  return MatchingEntries(*index, pattern);
}

// Fills the transfer area from one entry; false when the entry is gone, is
// neither a file nor a directory, or the filter leaves it out.
bool Describe(const std::string& hostDirectory, const DirectoryEntry& entry,
              uint8_t searchAttributes, FindData& data) {
  std::string hostPath = JoinHostPath(hostDirectory, entry.hostName);
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return false;
  uint8_t attributes = AttributesOfHostEntry(hostPath, info);
  if (!PassesAttributeFilter(attributes, searchAttributes)) return false;
  data.attribute = attributes;
  data.stamp = StampFromHostTime(info.st_mtime);
  data.size = S_ISDIR(info.st_mode) ? 0
                                    : static_cast<uint32_t>(std::min<uint64_t>(
                                          info.st_size, std::numeric_limits<uint32_t>::max()));
  data.name = entry.shortName;
  return true;
}

}  // namespace

uint16_t FileSystem::FindFirst(std::string_view pattern, uint8_t attributes, FindData& data) {
  auto resolved = impl_->Resolve(pattern, false);
  if (!resolved.ok()) return resolved.error;
  if (resolved.value.name.empty()) return kPathNotFound;
  const std::string& hostDirectory = resolved.value.hostDirectory;
  auto listing = std::make_shared<FindListing>();
  const ResolvedPath& where = resolved.value;
  auto matches = MatchingInDirectory(hostDirectory, where.status, where.name);
  if (!matches) return kPathNotFound;
  listing->entries = std::move(*matches);
  data = FindData{};
  data.searchHostDirectory = hostDirectory;
  data.searchPattern = resolved.value.name;
  data.searchAttributes = attributes;
  data.searchListing = std::move(listing);
  return FindNext(data);
}

uint16_t FileSystem::FindNext(FindData& data) {
  if (!data.searchListing) return kNoMoreFiles;
  const std::vector<DirectoryEntry>& entries = data.searchListing->entries;
  while (data.nextIndex < entries.size()) {
    const DirectoryEntry& entry = entries[data.nextIndex++];
    if (Describe(data.searchHostDirectory, entry, data.searchAttributes, data)) return kOk;
  }
  return kNoMoreFiles;
}

}  // namespace pc::dos
