#include "pc/dos/directory_index.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <mutex>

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
  std::map<std::string, KeptIndex, std::less<>> kept;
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
  byHostName_.resize(entries_.size());
  for (uint32_t i = 0; i < byHostName_.size(); ++i) byHostName_[i] = i;
  byFoldedName_ = byHostName_;
  std::sort(byHostName_.begin(), byHostName_.end(),
            [this](uint32_t a, uint32_t b) { return entries_[a].hostName < entries_[b].hostName; });
  std::vector<std::string> folded(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) folded[i] = UpperAscii(entries_[i].hostName);
  std::sort(byFoldedName_.begin(), byFoldedName_.end(), [&](uint32_t a, uint32_t b) {
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    return entries_[a].hostName < entries_[b].hostName;
  });
}

const DirectoryEntry* DirectoryIndex::FindHostName(std::string_view hostName) const {
  auto at = std::lower_bound(
      byHostName_.begin(), byHostName_.end(), hostName,
      [this](uint32_t entry, std::string_view name) { return entries_[entry].hostName < name; });
  if (at != byHostName_.end() && entries_[*at].hostName == hostName) return &entries_[*at];
  return nullptr;
}

const DirectoryEntry* DirectoryIndex::FindShortName(std::string_view name) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const DirectoryEntry& entry, std::string_view wanted) {
                               return entry.shortName < wanted;
                             });
  if (at != entries_.end() && at->shortName == name) return &*at;
  return nullptr;
}

const DirectoryEntry* DirectoryIndex::Find(std::string_view component) const {
  if (const DirectoryEntry* exact = FindHostName(component)) return exact;
  std::string upper = UpperAscii(component);
  if (const DirectoryEntry* shortName = FindShortName(upper)) return shortName;
  auto folded = std::lower_bound(byFoldedName_.begin(), byFoldedName_.end(), upper,
                                 [this](uint32_t entry, const std::string& name) {
                                   return UpperAscii(entries_[entry].hostName) < name;
                                 });
  if (folded != byFoldedName_.end() && UpperAscii(entries_[*folded].hostName) == upper) {
    return &entries_[*folded];
  }
  return nullptr;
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
