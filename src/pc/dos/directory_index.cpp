#include "pc/dos/directory_index.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

// A directory changed this recently may change again within the same tick
// of its file system's clock and keep its status: its index is not kept.
// Three seconds is more than the coarsest clock directories are kept on.
constexpr int64_t kSettleNs = 3'000'000'000;
// Past this many entries across all kept indexes the oldest are dropped.
constexpr size_t kMaxKeptEntries = 2'000'000;

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

struct KeptIndex {
  std::shared_ptr<const DirectoryIndex> index;
  DirectoryStatus status;
  uint64_t lastUse = 0;
};

struct IndexCache {
  std::mutex lock;
  std::unordered_map<std::string, KeptIndex> kept;
  size_t keptEntries = 0;
  uint64_t uses = 0;

  void DropOldestUntilRoom(size_t wanted) {
    while (!kept.empty() && keptEntries + wanted > kMaxKeptEntries) {
      auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      keptEntries -= oldest->second.index->entries().size();
      kept.erase(oldest);
    }
  }
  void Forget(const std::string& directory) {
    auto found = kept.find(directory);
    if (found == kept.end()) return;
    keptEntries -= found->second.index->entries().size();
    kept.erase(found);
  }
};

char FoldedChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The order of the names upper-cased, without making the upper-cased copies:
// a look-up compares a dozen names.
int FoldedCompare(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(FoldedChar(a[i]));
    unsigned char y = static_cast<unsigned char>(FoldedChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// FNV-1a over the upper-cased characters.
size_t FoldedHash(std::string_view name) {
  uint64_t hash = 1469598103934665603ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldedChar(c));
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool ByShortName(const DirectoryEntry& a, const DirectoryEntry& b) {
  return a.shortName < b.shortName;
}

IndexCache& Cache() {
  static IndexCache cache;
  return cache;
}

}  // namespace

std::optional<DirectoryStatus> StatusOfDirectory(const std::string& hostDirectory) {
  struct stat info;
  if (stat(hostDirectory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return DirectoryStatus{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                         Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim),
                         static_cast<int64_t>(info.st_size)};
}

DirectoryIndex::DirectoryIndex(std::vector<DirectoryEntry> entries) : entries_(std::move(entries)) {
  if (!std::is_sorted(entries_.begin(), entries_.end(), ByShortName)) {
    std::sort(entries_.begin(), entries_.end(), ByShortName);
  }
  size_t slots = 16;
  while (slots < entries_.size() * 2) slots *= 2;
  foldedSlots_.assign(slots, 0);
  shortSlots_.assign(slots, 0);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    size_t at = FoldedHash(entries_[i].hostName) & (slots - 1);
    while (foldedSlots_[at] != 0) at = (at + 1) & (slots - 1);
    foldedSlots_[at] = i + 1;
    at = FoldedHash(entries_[i].shortName) & (slots - 1);
    while (shortSlots_[at] != 0) at = (at + 1) & (slots - 1);
    shortSlots_[at] = i + 1;
  }
}

const DirectoryEntry* DirectoryIndex::FindFolded(std::string_view name, bool exactOnly) const {
  const size_t mask = foldedSlots_.size() - 1;
  const DirectoryEntry* folded = nullptr;
  for (size_t at = FoldedHash(name) & mask; foldedSlots_[at] != 0; at = (at + 1) & mask) {
    const DirectoryEntry& entry = entries_[foldedSlots_[at] - 1];
    if (FoldedCompare(entry.hostName, name) != 0) continue;
    if (entry.hostName == name) return &entry;
    // Several names may differ only in case: the first in host order wins, so
    // that the choice does not move between calls.
    if (!exactOnly && (folded == nullptr || entry.hostName < folded->hostName)) folded = &entry;
  }
  return folded;
}

const DirectoryEntry* DirectoryIndex::FindHostName(std::string_view hostName) const {
  return FindFolded(hostName, true);
}

const DirectoryEntry* DirectoryIndex::FindShortName(std::string_view name) const {
  const size_t mask = shortSlots_.size() - 1;
  for (size_t at = FoldedHash(name) & mask; shortSlots_[at] != 0; at = (at + 1) & mask) {
    const DirectoryEntry& entry = entries_[shortSlots_[at] - 1];
    if (entry.shortName == name) return &entry;
  }
  return nullptr;
}

const DirectoryEntry* DirectoryIndex::Find(std::string_view component) const {
  if (const DirectoryEntry* exact = FindHostName(component)) return exact;
  if (const DirectoryEntry* shortName = FindShortName(UpperAscii(component))) return shortName;
  return FindFolded(component, false);
}

std::shared_ptr<const DirectoryIndex> IndexOfDirectory(const std::string& hostDirectory,
                                                       const DirectoryStatus* known) {
  const int64_t start = NowNs();  // about when the status was taken
  std::optional<DirectoryStatus> status =
      known != nullptr ? std::optional<DirectoryStatus>(*known) : StatusOfDirectory(hostDirectory);
  IndexCache& cache = Cache();
  if (!status) {
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.Forget(hostDirectory);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.kept.find(hostDirectory);
    if (found != cache.kept.end()) {
      if (found->second.status == *status) {
        found->second.lastUse = ++cache.uses;
        return found->second.index;
      }
      cache.Forget(hostDirectory);
    }
  }
  // Read outside the lock: another thread may read the same directory at
  // the same time, and either result is right.
  auto listing = ListHostDirectory(hostDirectory);
  if (!listing.ok()) return nullptr;
  auto index = std::make_shared<const DirectoryIndex>(std::move(listing.value));
  if (start - status->modifiedNs < kSettleNs) return index;
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.Forget(hostDirectory);
  cache.DropOldestUntilRoom(index->entries().size());
  cache.kept[hostDirectory] = KeptIndex{index, *status, ++cache.uses};
  cache.keptEntries += index->entries().size();
  return index;
}

}  // namespace pc::dos
