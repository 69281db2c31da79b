#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
// and 8.3 name (as AssignShortNames gives them), with look-ups by either and
// without regard to case. A file base holds hundreds of thousands of names,
// so they are kept packed: one text of all host names, one table of their
// places, and aliases only for the entries that have one.
class DirectoryIndex {
 public:
  explicit DirectoryIndex(const std::vector<std::string>& hostNames);
  // The host names read straight into the packed text, without a string each.
  static std::shared_ptr<const DirectoryIndex> Read(const std::string& hostDirectory);
  class Builder;

  size_t size() const { return count_; }
  // Every entry, in the order the host listed them.
  template <typename Visit>
  void ForEach(Visit&& visit) const;
  // The entries whose 8.3 name begins with `initial` (without regard to
  // case), among a few others that share its group: a search whose pattern
  // begins with a letter or a digit need look at no more.
  template <typename Visit>
  void ForEachWithInitial(char initial, Visit&& visit) const;
  // The entry a DOS path component names: the host name spelt exactly, else
  // the 8.3 name (or alias), else a host name differing only in case (the
  // first of those in host order), else a name an earlier version gave it.
  std::optional<DirectoryEntry> Find(std::string_view component) const;
  std::optional<DirectoryEntry> FindHostName(std::string_view hostName) const;
  std::optional<DirectoryEntry> FindShortName(std::string_view shortName) const;

 private:
  DirectoryIndex() = default;
  // Each entry is a kind byte and its host name, ended by a NUL; an entry is
  // known by the place of its kind byte in `text_`.
  enum Kind : char { kOwnName = 'E', kCapitals = 'U', kAlias = 'A' };
  struct AliasPlace {
    uint32_t entry;
    uint32_t alias;  // place in aliasText_
  };
  void AddHostName(std::string_view name);
  // The next entry after `entry`, `text_.size()` after the last.
  uint32_t After(uint32_t entry) const {
    return entry + static_cast<uint32_t>(HostNameAt(entry).size() + 2);
  }
  bool IsFoldedName(std::string_view name) const;

  std::string_view HostNameAt(uint32_t entry) const;
  Kind KindAt(uint32_t entry) const { return static_cast<Kind>(text_[entry]); }
  std::string_view AliasAt(uint32_t entry) const;
  // The 8.3 name, written into `buffer` for names shown in capitals.
  std::string_view ShortNameAt(uint32_t entry, char (&buffer)[16]) const {
    return ShortNameAt(entry, HostNameAt(entry), buffer);
  }
  // The same when the host name is at hand: a search goes through them all.
  std::string_view ShortNameAt(uint32_t entry, std::string_view hostName, char (&buffer)[16]) const;
  DirectoryEntry EntryAt(uint32_t entry) const;
  std::optional<uint32_t> FindExact(std::string_view name) const;
  std::optional<uint32_t> FirstFolded(std::string_view name) const;
  std::optional<uint32_t> FindEarlierName(std::string_view name) const;

  // The groups of entries by the first character of their 8.3 names: A to
  // Z, 0 to 9, and one for every other character.
  static constexpr size_t kInitialGroups = 37;
  static constexpr size_t GroupOf(char initial) {
    if (initial >= 'a' && initial <= 'z') return static_cast<size_t>(initial - 'a');
    if (initial >= 'A' && initial <= 'Z') return static_cast<size_t>(initial - 'A');
    if (initial >= '0' && initial <= '9') return 26 + static_cast<size_t>(initial - '0');
    return kInitialGroups - 1;
  }

  std::string text_;
  uint32_t count_ = 0;
  // Open-addressed tables of places + 1 (0: free), by the host name
  // upper-cased and by the alias: a look-up that misses touches a few slots,
  // not a search through a thousand names.
  std::vector<uint32_t> hostSlots_;
  std::string aliasText_;
  std::vector<AliasPlace> aliases_;  // in order of `entry`
  std::vector<uint32_t> aliasSlots_;
  // Every entry once, by group; a group's entries start at its place in
  // groupStarts_ and end at the next one's. Made by the read-ahead, in
  // slices, or else at the first search that needs them: a first look-up by
  // name does not wait for them.
  struct Grouping {
    uint32_t entry = 0;  // the next entry to count or place
    size_t alias = 0;    // the next of aliases_, which are in entry order too
    bool counted = false;
    bool whole = false;
    std::vector<uint8_t> groups;                  // each entry's group, in entry order
    std::array<uint32_t, kInitialGroups> ends{};  // where each group's next entry goes
  };
  // At most `work` entries more of the grouping; how many it took.
  size_t GroupSome(Grouping& grouping, size_t work) const;
  void EnsureGroups() const;
  mutable std::vector<uint32_t> byInitial_;
  mutable std::array<uint32_t, kInitialGroups + 1> groupStarts_{};
  mutable std::once_flag groupsOnce_;
  // The names earlier versions gave, worked out at the first look-up that
  // needs them: only a name that matches nothing else asks.
  mutable std::once_flag earlierOnce_;
  mutable std::unordered_map<std::string, uint32_t> earlierNames_;
};

// Makes an index in pieces of bounded work, so that it can be made in the
// time the door waits without holding up a key: the steps of a build in one
// go, in the same order, only cut into slices. Reading the names, placing
// them in the table, naming them and giving aliases each count one unit a
// name.
class DirectoryIndex::Builder {
 public:
  // Reads the names of a host directory; null when it cannot be opened.
  // With `grouping`, the entries are grouped by initial too.
  static std::unique_ptr<Builder> Open(const std::string& hostDirectory, bool grouping = false);
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  // At most `work` units more of the build; true once the index is whole.
  bool Step(size_t work);
  // The index, once whole.
  std::shared_ptr<const DirectoryIndex> Take() { return owned_; }

 private:
  friend class DirectoryIndex;
  enum class Phase { kReading, kPlacing, kNaming, kAliasing, kFiling, kGrouping, kDone };
  struct Stream;  // the open host directory
  explicit Builder(DirectoryIndex& index);
  size_t Read(size_t work);
  void EndReading();
  size_t Place(size_t work);
  size_t Name(size_t work);
  size_t Alias(size_t work);
  void SettleClashes();
  size_t File(size_t work);
  void EndNaming();
  size_t Group(size_t work);

  std::shared_ptr<DirectoryIndex> owned_;  // null when building in place
  DirectoryIndex& index_;
  std::unique_ptr<Stream> stream_;
  Phase phase_ = Phase::kReading;
  uint32_t entry_ = 0;  // the next entry to place or name
  std::vector<uint32_t> needAliases_;
  std::vector<std::string> aliases_;  // of needAliases_, in their order
  std::unordered_set<std::string> taken_;
  bool clash_ = false;
  size_t next_ = 0;  // the next of needAliases_ to alias or file
  bool withGroups_ = false;
  Grouping grouping_;
};

template <typename Visit>
void DirectoryIndex::ForEachWithInitial(char initial, Visit&& visit) const {
  EnsureGroups();
  char buffer[16];
  const size_t group = GroupOf(initial);
  for (uint32_t i = groupStarts_[group]; i < groupStarts_[group + 1]; ++i) {
    std::string_view hostName = HostNameAt(byInitial_[i]);
    visit(hostName, ShortNameAt(byInitial_[i], hostName, buffer));
  }
}

template <typename Visit>
void DirectoryIndex::ForEach(Visit&& visit) const {
  char buffer[16];
  for (uint32_t entry = 0; entry < text_.size();) {
    std::string_view hostName = HostNameAt(entry);
    visit(hostName, ShortNameAt(entry, hostName, buffer));
    entry += static_cast<uint32_t>(hostName.size() + 2);
  }
}

// The index of a host directory. It is kept between uses and checked against
// the directory's status on every use (`known` when the caller has just
// taken it), so that what another process adds, removes or renames is seen
// at once. Nothing when the directory cannot be read.
std::shared_ptr<const DirectoryIndex> IndexOfDirectory(const std::string& hostDirectory,
                                                       const DirectoryStatus* known = nullptr);
// The kept index when it is still the directory's, without reading it.
std::shared_ptr<const DirectoryIndex> KeptIndexOf(const std::string& hostDirectory,
                                                  const DirectoryStatus& status);

// The index of one host directory made a slice at a time, for the time the
// door waits, and kept as IndexOfDirectory keeps what it reads: a look-up
// that comes later finds it ready, checked against the directory's status
// as every kept index is. A directory that is already kept, that changed too
// lately to be kept, or that cannot be read needs nothing: the look-up reads
// it as before, and reports what it finds wrong.
class IndexReadAhead {
 public:
  explicit IndexReadAhead(std::string hostDirectory);
  ~IndexReadAhead();
  IndexReadAhead(const IndexReadAhead&) = delete;
  IndexReadAhead& operator=(const IndexReadAhead&) = delete;
  // At most `work` units of it (see DirectoryIndex::Builder); true while
  // more remains.
  bool Step(size_t work);

 private:
  bool Begin();

  std::string hostDirectory_;
  DirectoryStatus status_;
  bool begun_ = false;
  std::unique_ptr<DirectoryIndex::Builder> builder_;
};

// Test-only: every look-up reads, names and searches the whole directory the
// plain way (ListHostDirectory, FindInListing), without the index, its cache
// or the probes: the definition the quick ways are compared with.
void UseGeneralLookups(bool on);
bool GeneralLookups();
// Test-only: drops every kept index, so that the next look-up in each
// directory is a first one again.
void ForgetKeptIndexes();

}  // namespace pc::dos
