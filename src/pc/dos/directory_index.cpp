#include "pc/dos/directory_index.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

// A directory changed this recently may change again within the same tick
// of its file system's clock and keep its status: its index is not kept.
// Three seconds is more than the coarsest clock directories are kept on.
constexpr int64_t kSettleNs = 3'000'000'000;
// Past this many entries across all kept indexes the oldest are dropped.
constexpr size_t kMaxKeptEntries = 2'000'000;

std::atomic<bool> generalLookups{false};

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
      keptEntries -= oldest->second.index->size();
      kept.erase(oldest);
    }
  }
  void Forget(const std::string& directory) {
    auto found = kept.find(directory);
    if (found == kept.end()) return;
    keptEntries -= found->second.index->size();
    kept.erase(found);
  }
};

IndexCache& Cache() {
  static IndexCache cache;
  return cache;
}

char FoldedChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The order of the names upper-cased, without making the upper-cased copies.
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

std::vector<uint32_t> EmptySlotsFor(size_t count) {
  size_t slots = 16;
  while (slots < count * 2) slots *= 2;
  return std::vector<uint32_t>(slots, 0);
}

void PutInSlot(std::vector<uint32_t>& slots, size_t hash, uint32_t value) {
  const size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at] != 0) at = (at + 1) & mask;
  slots[at] = value + 1;
}

// Visits the values whose slots follow `hash`'s; stops when visit says so.
template <typename Visit>
void ForEachInChain(const std::vector<uint32_t>& slots, size_t hash, Visit&& visit) {
  const size_t mask = slots.size() - 1;
  for (size_t at = hash & mask; slots[at] != 0; at = (at + 1) & mask) {
    if (!visit(slots[at] - 1)) return;
  }
}

}  // namespace

std::optional<DirectoryStatus> StatusOfDirectory(const std::string& hostDirectory) {
  struct stat info;
  if (stat(hostDirectory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return DirectoryStatus{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                         Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim),
                         static_cast<int64_t>(info.st_size)};
}

void UseGeneralLookups(bool on) {
  generalLookups = on;
}

bool GeneralLookups() {
  return generalLookups;
}

DirectoryIndex::DirectoryIndex(const std::vector<std::string>& hostNames) {
  for (const std::string& name : hostNames) AddHostName(name);
  Build();
}

std::shared_ptr<const DirectoryIndex> DirectoryIndex::Read(const std::string& hostDirectory) {
  DIR* directory = opendir(hostDirectory.c_str());
  if (directory == nullptr) return nullptr;
  // Made here, not by make_shared: the constructor that reads is private.
  std::shared_ptr<DirectoryIndex> index(new DirectoryIndex());
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") index->AddHostName(name);
  }
  closedir(directory);
  index->Build();
  return index;
}

void DirectoryIndex::AddHostName(std::string_view name) {
  text_.push_back(kAlias);
  text_.append(name);
  text_.push_back('\0');
  ++count_;
}

void DirectoryIndex::Build() {
  text_.shrink_to_fit();
  FillHostTable();
  NameEntries();
}

void DirectoryIndex::FillHostTable() {
  hostSlots_ = EmptySlotsFor(count_);
  for (uint32_t entry = 0; entry < text_.size();) {
    std::string_view name = HostNameAt(entry);
    PutInSlot(hostSlots_, FoldedHash(name), entry);
    entry += static_cast<uint32_t>(name.size() + 2);
  }
}

// As AssignShortNames decides: valid 8.3 names keep themselves; of the names
// that are one apart from case, the first in host order of those that fold
// alike shows in capitals (a valid name is always the first of its own); the
// rest get aliases.
void DirectoryIndex::NameEntries() {
  std::vector<uint32_t> needAliases;
  for (uint32_t entry = 0; entry < text_.size();) {
    std::string_view name = HostNameAt(entry);
    if (IsValidShortName(name)) {
      text_[entry] = kOwnName;
    } else if (IsValidShortName(name, true) && FirstFolded(name) == entry) {
      text_[entry] = kCapitals;
    } else {
      needAliases.push_back(entry);
    }
    entry += static_cast<uint32_t>(name.size() + 2);
  }
  if (!needAliases.empty()) GiveAliases(std::move(needAliases));
}

bool DirectoryIndex::IsFoldedName(std::string_view name) const {
  bool found = false;
  ForEachInChain(hostSlots_, FoldedHash(name), [&](uint32_t entry) {
    found = FoldedCompare(HostNameAt(entry), name) == 0;
    return !found;
  });
  return found;
}

void DirectoryIndex::GiveAliases(std::vector<uint32_t> entries) {
  std::vector<std::string> aliases;
  aliases.reserve(entries.size());
  std::unordered_set<std::string> taken;
  bool clash = false;
  for (uint32_t entry : entries) {
    aliases.push_back(AliasOf(HostNameAt(entry)));
    clash = clash || IsFoldedName(aliases.back()) || !taken.insert(aliases.back()).second;
  }
  if (clash) {
    // Rare: the order decides who gives way, so go through the names in host
    // order as AssignShortNames does.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return HostNameAt(entries[a]) < HostNameAt(entries[b]); });
    taken.clear();
    for (size_t i : order) {
      for (unsigned attempt = 0;; ++attempt) {
        std::string alias = AliasOf(HostNameAt(entries[i]), attempt);
        if (!IsFoldedName(alias) && taken.insert(alias).second) {
          aliases[i] = std::move(alias);
          break;
        }
      }
    }
  }
  aliases_.reserve(entries.size());
  aliasSlots_ = EmptySlotsFor(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    aliases_.push_back({entries[i], static_cast<uint32_t>(aliasText_.size())});
    aliasText_ += aliases[i];
    aliasText_.push_back('\0');
    PutInSlot(aliasSlots_, FoldedHash(aliases[i]), static_cast<uint32_t>(i));
  }
  aliasText_.shrink_to_fit();
}

std::string_view DirectoryIndex::HostNameAt(uint32_t entry) const {
  return std::string_view(text_.data() + entry + 1);
}

std::string_view DirectoryIndex::AliasAt(uint32_t entry) const {
  auto found =
      std::lower_bound(aliases_.begin(), aliases_.end(), entry,
                       [](const AliasPlace& place, uint32_t e) { return place.entry < e; });
  return std::string_view(aliasText_.data() + found->alias);
}

std::string_view DirectoryIndex::ShortNameAt(uint32_t entry, char (&buffer)[16]) const {
  std::string_view host = HostNameAt(entry);
  switch (KindAt(entry)) {
    case kOwnName:
      return host;
    case kCapitals:
      // A valid 8.3 name apart from case: at most twelve characters.
      std::transform(host.begin(), host.end(), buffer, FoldedChar);
      return std::string_view(buffer, host.size());
    case kAlias:
      break;
  }
  return AliasAt(entry);
}

DirectoryEntry DirectoryIndex::EntryAt(uint32_t entry) const {
  char buffer[16];
  return DirectoryEntry{std::string(HostNameAt(entry)), std::string(ShortNameAt(entry, buffer))};
}

std::optional<uint32_t> DirectoryIndex::FindExact(std::string_view name) const {
  std::optional<uint32_t> found;
  ForEachInChain(hostSlots_, FoldedHash(name), [&](uint32_t entry) {
    if (HostNameAt(entry) == name) found = entry;
    return !found;
  });
  return found;
}

std::optional<uint32_t> DirectoryIndex::FirstFolded(std::string_view name) const {
  std::optional<uint32_t> first;
  ForEachInChain(hostSlots_, FoldedHash(name), [&](uint32_t entry) {
    std::string_view host = HostNameAt(entry);
    // Several names may differ only in case: the first in host order wins, so
    // that the choice does not move between calls.
    if (FoldedCompare(host, name) == 0 && (!first || host < HostNameAt(*first))) first = entry;
    return true;
  });
  return first;
}

std::optional<DirectoryEntry> DirectoryIndex::FindHostName(std::string_view hostName) const {
  if (auto entry = FindExact(hostName)) return EntryAt(*entry);
  return std::nullopt;
}

std::optional<DirectoryEntry> DirectoryIndex::FindShortName(std::string_view name) const {
  std::optional<uint32_t> found;
  char buffer[16];
  ForEachInChain(hostSlots_, FoldedHash(name), [&](uint32_t entry) {
    if (KindAt(entry) != kAlias && ShortNameAt(entry, buffer) == name) found = entry;
    return !found;
  });
  if (!found && !aliases_.empty()) {
    ForEachInChain(aliasSlots_, FoldedHash(name), [&](uint32_t i) {
      if (std::string_view(aliasText_.data() + aliases_[i].alias) == name)
        found = aliases_[i].entry;
      return !found;
    });
  }
  if (found) return EntryAt(*found);
  return std::nullopt;
}

std::optional<uint32_t> DirectoryIndex::FindEarlierName(std::string_view name) const {
  std::call_once(earlierOnce_, [this] {
    std::vector<std::string> hostNames;
    std::vector<uint32_t> entries;
    hostNames.reserve(count_);
    for (uint32_t entry = 0; entry < text_.size();) {
      hostNames.emplace_back(HostNameAt(entry));
      entries.push_back(entry);
      entry += static_cast<uint32_t>(hostNames.back().size() + 2);
    }
    std::vector<std::string> earlier = EarlierShortNames(hostNames);
    char buffer[16];
    for (size_t i = 0; i < entries.size(); ++i) {
      if (earlier[i] != ShortNameAt(entries[i], buffer)) earlierNames_[earlier[i]] = entries[i];
    }
  });
  auto found = earlierNames_.find(std::string(name));
  if (found == earlierNames_.end()) return std::nullopt;
  return found->second;
}

std::optional<DirectoryEntry> DirectoryIndex::Find(std::string_view component) const {
  if (auto exact = FindHostName(component)) return exact;
  std::string upper = UpperAscii(component);
  if (auto shortName = FindShortName(upper)) return shortName;
  if (auto folded = FirstFolded(component)) return EntryAt(*folded);
  if (HasEarlierAliasForm(upper) && IsValidShortName(upper)) {
    if (auto earlier = FindEarlierName(upper)) return EntryAt(*earlier);
  }
  return std::nullopt;
}

std::shared_ptr<const DirectoryIndex> KeptIndexOf(const std::string& hostDirectory,
                                                  const DirectoryStatus& status) {
  IndexCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  auto found = cache.kept.find(hostDirectory);
  if (found == cache.kept.end()) return nullptr;
  if (found->second.status != status) {
    cache.Forget(hostDirectory);
    return nullptr;
  }
  found->second.lastUse = ++cache.uses;
  return found->second.index;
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
  if (auto kept = KeptIndexOf(hostDirectory, *status)) return kept;
  // Read outside the lock: another thread may read the same directory at
  // the same time, and either result is right.
  auto index = DirectoryIndex::Read(hostDirectory);
  if (!index) return nullptr;
  if (start - status->modifiedNs < kSettleNs) return index;
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.Forget(hostDirectory);
  cache.DropOldestUntilRoom(index->size());
  cache.kept[hostDirectory] = KeptIndex{index, *status, ++cache.uses};
  cache.keptEntries += index->size();
  return index;
}

}  // namespace pc::dos
