#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/host_directory.h"

namespace pc::dos {

// What a directory's own status says about its entries: any entry added,
// removed or renamed changes its modification time (and the change time).
struct DirectoryStatus {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  int64_t size = 0;
  friend bool operator==(const DirectoryStatus&, const DirectoryStatus&) = default;
};

// The status of a host directory; nothing when the path is not a directory
// (following links, as opening it would).
std::optional<DirectoryStatus> StatusOfDirectory(const std::string& hostDirectory);

// The names of one host directory as DOS sees them: every entry's host name
// and 8.3 name, with lookups by either and without regard to case.
class DirectoryIndex {
 public:
  explicit DirectoryIndex(std::vector<DirectoryEntry> entries);

  // In order of their 8.3 names (unique in a directory), as a directory
  // search returns them.
  const std::vector<DirectoryEntry>& entries() const { return entries_; }
  // The entry a DOS path component names: the host name spelt exactly, else
  // the 8.3 name (or alias), else a host name differing only in case (the
  // first of those in host order).
  const DirectoryEntry* Find(std::string_view component) const;
  const DirectoryEntry* FindHostName(std::string_view hostName) const;
  const DirectoryEntry* FindShortName(std::string_view shortName) const;

 private:
  // Open-addressed tables of entry number + 1 (0: free), one by the host
  // name upper-cased, one by the 8.3 name: a look-up that misses touches a
  // few slots, not a search through a thousand names.
  const DirectoryEntry* FindFolded(std::string_view name, bool exactOnly) const;
  std::vector<DirectoryEntry> entries_;
  std::vector<uint32_t> foldedSlots_;
  std::vector<uint32_t> shortSlots_;
};

// The index of a host directory. It is kept between uses and checked against
// the directory's status on every use (`known` when the caller has just
// taken it), so that what another process adds, removes or renames is seen
// at once. Nothing when the directory cannot be read.
std::shared_ptr<const DirectoryIndex> IndexOfDirectory(const std::string& hostDirectory,
                                                       const DirectoryStatus* known = nullptr);

}  // namespace pc::dos
