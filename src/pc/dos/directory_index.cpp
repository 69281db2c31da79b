/*
 * Gives the names of a host directory their DOS short names and finds entries by exact, short or
 * case-folded name. A Builder reads the names into one text, places them in a hash table, decides
 * which need aliases, makes and files those, and may group entries by initial; each phase relies
 * on the tables finished before it. An entry is the offset of its record in that text. Finished
 * indexes go into a cache shared by the process, keyed by path and good while the directory's
 * status stays the same. IndexOfDirectory fills it in one go, IndexReadAhead in steps.
 */
#include "pc/dos/directory_index.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <limits>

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

// The status is the one taken before the directory was read; the index is good only while a new
// status equals it.
struct KeptIndex {
  std::shared_ptr<const DirectoryIndex> index;
  DirectoryStatus status;
  uint64_t lastUse = 0;
};

// The lock guards all the other members. Keep takes it itself, so it must not be called with the
// lock held; Forget and DropOldestUntilRoom expect the caller to hold it. keptEntries is the sum
// of the sizes of the kept indexes and has to change along with the map.
struct IndexCache {
  std::mutex lock;
  std::unordered_map<std::string, KeptIndex> kept;
  size_t keptEntries = 0;
  uint64_t uses = 0;

  // Drops the least recently used first. With 1,900,000 entries kept and 200,000 wanted, indexes
  // go until at most 1,800,000 remain. An index larger than the limit empties the cache and is
  // then kept all the same.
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
  void Keep(const std::string& directory, std::shared_ptr<const DirectoryIndex> index,
            const DirectoryStatus& status) {
    std::lock_guard<std::mutex> hold(lock);
    // An older index of the same directory goes first, or its entries would stay counted after it
    // is replaced.
    Forget(directory);
    DropOldestUntilRoom(index->size());
    keptEntries += index->size();
    // The move empties the pointer, so the size has to be added before this.
    kept[directory] = KeptIndex{std::move(index), status, ++uses};
  }
};

// Whether a directory whose status was taken at `takenNs` has been still long
// enough for its index to be kept.
bool IsSettled(const DirectoryStatus& status, int64_t takenNs) {
  // A modification time in the future gives a negative age, which counts as not settled.
  return takenNs - status.modifiedNs >= kSettleNs;
}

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
    // Compared as unsigned, so that bytes above 7Fh sort after ASCII whether or not char is
    // signed.
    unsigned char x = static_cast<unsigned char>(FoldedChar(a[i]));
    unsigned char y = static_cast<unsigned char>(FoldedChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// FNV-1a over the upper-cased characters.
size_t FoldedHash(std::string_view name) {
  // Has to fold as FoldedCompare does: names equal there, such as Readme.txt and README.TXT, must
  // start at the same slot.
  uint64_t hash = 1469598103934665603ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldedChar(c));
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

// A power of two, so that a mask can stand for the remainder, and at least twice the count, so
// that free slots are left to end a search. Eight names get 16 slots, nine get 32.
std::vector<uint32_t> EmptySlotsFor(size_t count) {
  size_t slots = 16;
  while (slots < count * 2) slots *= 2;
  return std::vector<uint32_t>(slots, 0);
}

void PutInSlot(std::vector<uint32_t>& slots, size_t hash, uint32_t value) {
  const size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at] != 0) at = (at + 1) & mask;
  // Zero marks a free slot, and 0 is a valid value (the first entry), so values are stored one
  // higher.
  slots[at] = value + 1;
}

// Visits the values whose slots follow `hash`'s; stops when visit says so.
template <typename Visit>
void ForEachInChain(const std::vector<uint32_t>& slots, size_t hash, Visit&& visit) {
  const size_t mask = slots.size() - 1;
  // The run also holds values with other hashes that were pushed along, so the visitor must
  // compare the names itself. A free slot ends it.
  for (size_t at = hash & mask; slots[at] != 0; at = (at + 1) & mask) {
    if (!visit(slots[at] - 1)) return;
  }
}

}  // namespace

std::optional<DirectoryStatus> StatusOfDirectory(const std::string& hostDirectory) {
  struct stat info;
  // Follows symbolic links. Device and inode number tell a directory replaced by another under the
  // same path; the change time shows a change even where the modification time was set back.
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

void ForgetKeptIndexes() {
  IndexCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  // Callers that still hold one of these indexes keep it alive through their shared pointer.
  cache.kept.clear();
  cache.keptEntries = 0;
}

DirectoryIndex::DirectoryIndex(const std::vector<std::string>& hostNames) {
  // This builder has no directory to read and does not own the index: the names are added
  // directly, and EndReading takes it to the phases that follow.
  Builder builder(*this);
  for (const std::string& name : hostNames) AddHostName(name);
  builder.EndReading();
  builder.Step(std::numeric_limits<size_t>::max());
}

std::shared_ptr<const DirectoryIndex> DirectoryIndex::Read(const std::string& hostDirectory) {
  std::unique_ptr<Builder> builder = Builder::Open(hostDirectory);
  if (!builder) return nullptr;
  builder->Step(std::numeric_limits<size_t>::max());
  return builder->Take();
}

// A record is a kind byte, the name and a zero: A.TXT takes 7 bytes, so the next entry is 7
// further on. The kind is provisional until the naming phase, which overwrites it only for names
// that need no alias.
void DirectoryIndex::AddHostName(std::string_view name) {
  text_.push_back(kAlias);
  text_.append(name);
  text_.push_back('\0');
  ++count_;
}

// Tells whether a host name matches apart from case. Aliases are checked against this, so that
// none hides a real name.
bool DirectoryIndex::IsFoldedName(std::string_view name) const {
  bool found = false;
  ForEachInChain(hostSlots_, FoldedHash(name), [&](uint32_t entry) {
    found = FoldedCompare(HostNameAt(entry), name) == 0;
    return !found;
  });
  return found;
}

// Closes the directory when reading ends, and also when the builder is dropped halfway.
struct DirectoryIndex::Builder::Stream {
  DIR* directory = nullptr;
  ~Stream() {
    if (directory != nullptr) closedir(directory);
  }
};

DirectoryIndex::Builder::Builder(DirectoryIndex& index) : index_(index) {}

DirectoryIndex::Builder::~Builder() = default;

std::unique_ptr<DirectoryIndex::Builder> DirectoryIndex::Builder::Open(
    const std::string& hostDirectory, bool grouping) {
  auto stream = std::make_unique<Stream>();
  stream->directory = opendir(hostDirectory.c_str());
  if (stream->directory == nullptr) return nullptr;
  // Made here, not by make_shared: the constructors are private.
  std::shared_ptr<DirectoryIndex> index(new DirectoryIndex());
  std::unique_ptr<Builder> builder(new Builder(*index));
  // Only the pointer moves, not the index, so the builder's reference to it stays good.
  builder->owned_ = std::move(index);
  builder->stream_ = std::move(stream);
  builder->withGroups_ = grouping;
  return builder;
}

// Returns true once the index is complete. Work left over from one phase goes to the next: with 4
// names left to place, Step(10) places them and then names up to 6.
bool DirectoryIndex::Builder::Step(size_t work) {
  while (work > 0 && phase_ != Phase::kDone) {
    size_t done = 0;
    switch (phase_) {
      case Phase::kReading:
        done = Read(work);
        break;
      case Phase::kPlacing:
        done = Place(work);
        break;
      case Phase::kNaming:
        done = Name(work);
        break;
      case Phase::kAliasing:
        done = Alias(work);
        break;
      case Phase::kFiling:
        done = File(work);
        break;
      case Phase::kGrouping:
        done = Group(work);
        break;
      case Phase::kDone:
        break;
    }
    // A phase that ends with no name left still counts one: every step ends.
    work -= std::min(work, std::max<size_t>(done, 1));
  }
  return phase_ == Phase::kDone;
}

size_t DirectoryIndex::Builder::Read(size_t work) {
  size_t done = 0;
  for (; done < work; ++done) {
    dirent* entry = readdir(stream_->directory);
    if (entry == nullptr) {
      EndReading();
      break;
    }
    // The two dot entries count as work but get no record.
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") index_.AddHostName(name);
  }
  return done;
}

void DirectoryIndex::Builder::EndReading() {
  stream_.reset();
  // The text does not grow after this, so views into it stay valid through the later phases. The
  // count is now final too, so the table gets its full size at once.
  index_.text_.shrink_to_fit();
  index_.hostSlots_ = EmptySlotsFor(index_.count_);
  phase_ = Phase::kPlacing;
}

// All names must be in the table before naming starts, since FirstFolded and IsFoldedName search
// it. An empty directory goes straight on to the next phase.
size_t DirectoryIndex::Builder::Place(size_t work) {
  size_t done = 0;
  for (; done < work && entry_ < index_.text_.size(); ++done) {
    std::string_view name = index_.HostNameAt(entry_);
    PutInSlot(index_.hostSlots_, FoldedHash(name), entry_);
    // The 2 stands for the kind byte and the closing zero.
    entry_ += static_cast<uint32_t>(name.size() + 2);
  }
  if (entry_ >= index_.text_.size()) {
    entry_ = 0;
    phase_ = Phase::kNaming;
  }
  return done;
}

// As AssignShortNames decides: valid 8.3 names keep themselves; of the names
// that are one apart from case, the first in host order of those that fold
// alike shows in capitals (a valid name is always the first of its own); the
// rest get aliases.
size_t DirectoryIndex::Builder::Name(size_t work) {
  size_t done = 0;
  for (; done < work && entry_ < index_.text_.size(); ++done) {
    std::string_view name = index_.HostNameAt(entry_);
    if (IsValidShortName(name)) {
      index_.text_[entry_] = kOwnName;
    } else if (IsValidShortName(name, true) && index_.FirstFolded(name) == entry_) {
      // Of Readme.txt and readme.txt the first wins, as R sorts before r, and shows as README.TXT;
      // the other gets an alias. If README.TXT exists as well, it sorts before both, and both get
      // aliases.
      index_.text_[entry_] = kCapitals;
    } else {
      // Collected in rising entry order, which the binary search in AliasAt depends on.
      needAliases_.push_back(entry_);
    }
    entry_ += static_cast<uint32_t>(name.size() + 2);
  }
  if (entry_ >= index_.text_.size()) {
    if (needAliases_.empty()) {
      // With no aliases to make, the alias tables stay empty and both alias phases are skipped.
      EndNaming();
    } else {
      phase_ = Phase::kAliasing;
      aliases_.reserve(needAliases_.size());
    }
  }
  return done;
}

// Gives each name its first-choice alias and only notes whether one clashes with a host name or
// another alias. Aliases are filed only after the last is made, because settling a clash may
// change earlier ones.
size_t DirectoryIndex::Builder::Alias(size_t work) {
  size_t done = 0;
  for (; done < work && next_ < needAliases_.size(); ++done, ++next_) {
    aliases_.push_back(AliasOf(index_.HostNameAt(needAliases_[next_])));
    // After the first clash nothing more is added to taken_, so SettleClashes has to start it
    // afresh.
    clash_ =
        clash_ || index_.IsFoldedName(aliases_.back()) || !taken_.insert(aliases_.back()).second;
  }
  if (next_ < needAliases_.size()) return done;
  if (clash_) SettleClashes();
  taken_ = {};
  index_.aliases_.reserve(needAliases_.size());
  index_.aliasSlots_ = EmptySlotsFor(needAliases_.size());
  next_ = 0;
  phase_ = Phase::kFiling;
  return done;
}

// Rare: the order decides who gives way, so go through the names in host
// order as AssignShortNames does. Done in one go, as a clash may move any
// alias.
void DirectoryIndex::Builder::SettleClashes() {
  std::vector<size_t> order(needAliases_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions rather than the names themselves, so that aliases_[i] goes on belonging to
  // needAliases_[i].
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return index_.HostNameAt(needAliases_[a]) < index_.HostNameAt(needAliases_[b]);
  });
  taken_.clear();
  for (size_t i : order) {
    // Attempt 0 is the first choice again, so a name keeps it unless a host name or a name earlier
    // in host order has it. Later attempts go on until an alias is free of both.
    for (unsigned attempt = 0;; ++attempt) {
      std::string alias = AliasOf(index_.HostNameAt(needAliases_[i]), attempt);
      if (!index_.IsFoldedName(alias) && taken_.insert(alias).second) {
        aliases_[i] = std::move(alias);
        break;
      }
    }
  }
}

size_t DirectoryIndex::Builder::File(size_t work) {
  size_t done = 0;
  for (; done < work && next_ < needAliases_.size(); ++done, ++next_) {
    index_.aliases_.push_back(
        {needAliases_[next_], static_cast<uint32_t>(index_.aliasText_.size())});
    index_.aliasText_ += aliases_[next_];
    index_.aliasText_.push_back('\0');
    // The value is the alias's position in aliases_, not an entry as in hostSlots_.
    PutInSlot(index_.aliasSlots_, FoldedHash(aliases_[next_]), static_cast<uint32_t>(next_));
  }
  if (next_ >= needAliases_.size()) {
    index_.aliasText_.shrink_to_fit();
    needAliases_ = {};
    aliases_ = {};
    EndNaming();
  }
  return done;
}

void DirectoryIndex::Builder::EndNaming() {
  phase_ = withGroups_ ? Phase::kGrouping : Phase::kDone;
}

size_t DirectoryIndex::Builder::Group(size_t work) {
  size_t done = index_.GroupSome(grouping_, work);
  if (grouping_.whole) {
    // Marked made, so that no search makes them again.
    std::call_once(index_.groupsOnce_, [] {});
    phase_ = Phase::kDone;
  }
  return done;
}

// Counts each group's entries, then places them: each a walk through the
// entries in order with the aliases beside them, so that no alias is
// searched for.
size_t DirectoryIndex::GroupSome(Grouping& grouping, size_t work) const {
  size_t done = 0;
  if (!grouping.counted) {
    if (grouping.entry == 0) grouping.groups.reserve(count_);
    for (; done < work && grouping.entry < text_.size(); ++done) {
      char initial = HostNameAt(grouping.entry)[0];
      // An aliased name is grouped by its alias's initial, as that is the name DOS sees. The alias
      // counter moves only on such entries, which works because aliases_ is in entry order.
      if (KindAt(grouping.entry) == kAlias) initial = aliasText_[aliases_[grouping.alias++].alias];
      grouping.groups.push_back(static_cast<uint8_t>(GroupOf(initial)));
      // Counted one place up, so that the running sum below turns counts into starting positions.
      ++groupStarts_[grouping.groups.back() + 1];
      grouping.entry = After(grouping.entry);
    }
    if (grouping.entry < text_.size()) return done;
    // Groups of 2, 0 and 3 entries start at 0, 2 and 2, with 5 as the end of the last. ends begins
    // as a copy of the starts and moves on as entries are placed.
    for (size_t group = 0; group < kInitialGroups; ++group) {
      groupStarts_[group + 1] += groupStarts_[group];
      grouping.ends[group] = groupStarts_[group];
    }
    byInitial_.resize(count_);
    grouping.counted = true;
    grouping.entry = 0;
    // In the second pass this counts all entries, not just aliased ones, to step through the
    // groups noted before.
    grouping.alias = 0;
  }
  for (; done < work && grouping.entry < text_.size(); ++done, ++grouping.alias) {
    // Entries are taken in order, so within a group they keep the order of the text.
    byInitial_[grouping.ends[grouping.groups[grouping.alias]]++] = grouping.entry;
    grouping.entry = After(grouping.entry);
  }
  if (grouping.entry >= text_.size()) {
    grouping.groups = {};
    grouping.whole = true;
  }
  return done;
}

void DirectoryIndex::EnsureGroups() const {
  // Threads that arrive while the groups are being made wait here until they are whole.
  std::call_once(groupsOnce_, [this] {
    Grouping grouping;
    GroupSome(grouping, std::numeric_limits<size_t>::max());
  });
}

std::string_view DirectoryIndex::HostNameAt(uint32_t entry) const {
  // Skips the kind byte and ends at the record's zero. The view is good only as long as the index
  // lives.
  return std::string_view(text_.data() + entry + 1);
}

// Only for an entry of kind kAlias whose alias has been filed: the search result is used without a
// check that it is the right one.
std::string_view DirectoryIndex::AliasAt(uint32_t entry) const {
  auto found =
      std::lower_bound(aliases_.begin(), aliases_.end(), entry,
                       [](const AliasPlace& place, uint32_t e) { return place.entry < e; });
  return std::string_view(aliasText_.data() + found->alias);
}

// The result may point into the host name, the buffer or the alias text, so it must be used before
// the buffer is filled again.
std::string_view DirectoryIndex::ShortNameAt(uint32_t entry, std::string_view host,
                                             char (&buffer)[16]) const {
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

// Copies both names, so the result may outlive the index.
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
    // The run is in slot order, not host order, so it has to be searched to its end.
    return true;
  });
  return first;
}

std::optional<DirectoryEntry> DirectoryIndex::FindHostName(std::string_view hostName) const {
  if (auto entry = FindExact(hostName)) return EntryAt(*entry);
  return std::nullopt;
}

// The name must already be in capitals, since it is compared exactly. Own names and capitalised
// ones sit in the host table, as folding leaves their hash unchanged; aliases have a table of
// their own.
std::optional<DirectoryEntry> DirectoryIndex::FindShortName(std::string_view name) const {
  std::optional<uint32_t> found;
  char buffer[16];
  ForEachInChain(hostSlots_, FoldedHash(name), [&](uint32_t entry) {
    if (KindAt(entry) != kAlias && ShortNameAt(entry, buffer) == name) found = entry;
    return !found;
  });
  // Without aliases, aliasSlots_ was never given a size, and searching it would read outside the
  // table.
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

// The table is made at the first call, as few look-ups get this far. It holds only earlier names
// that differ from the present short name, as the others are found by FindShortName. If two
// entries share an earlier name, the later entry is the one found.
std::optional<uint32_t> DirectoryIndex::FindEarlierName(std::string_view name) const {
  std::call_once(earlierOnce_, [this] {
    std::vector<std::string> hostNames;
    std::vector<uint32_t> entries;
    hostNames.reserve(count_);
    for (uint32_t entry = 0; entry < text_.size(); entry = After(entry)) {
      hostNames.emplace_back(HostNameAt(entry));
      entries.push_back(entry);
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

// The order decides between entries: an exact host name comes before another entry's short name,
// then a match apart from case, and last a short name of the earlier form.
std::optional<DirectoryEntry> DirectoryIndex::Find(std::string_view component) const {
  if (auto exact = FindHostName(component)) return exact;
  std::string upper = UpperAscii(component);
  if (auto shortName = FindShortName(upper)) return shortName;
  if (auto folded = FirstFolded(component)) return EntryAt(*folded);
  // Checks the form first, so that an ordinary missing name does not cause the table of earlier
  // names to be made.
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
  // The directory has changed since it was read, so the index is dropped rather than left to take
  // up room.
  if (found->second.status != status) {
    cache.Forget(hostDirectory);
    return nullptr;
  }
  found->second.lastUse = ++cache.uses;
  return found->second.index;
}

std::shared_ptr<const DirectoryIndex> IndexOfDirectory(const std::string& hostDirectory,
                                                       const DirectoryStatus* known) {
  // Read before the directory is, so that the time a slow read takes does not make a fresh change
  // look settled.
  const int64_t start = NowNs();  // about when the status was taken
  std::optional<DirectoryStatus> status =
      known != nullptr ? std::optional<DirectoryStatus>(*known) : StatusOfDirectory(hostDirectory);
  IndexCache& cache = Cache();
  if (!status) {
    // A directory that is gone or can't be examined gives up its kept index too.
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.Forget(hostDirectory);
    return nullptr;
  }
  if (auto kept = KeptIndexOf(hostDirectory, *status)) return kept;
  // Read outside the lock: another thread may read the same directory at
  // the same time, and either result is right.
  auto index = DirectoryIndex::Read(hostDirectory);
  if (!index) return nullptr;
  // The status dates from before the read, so a change during the read shows up as a mismatch at
  // the next look-up. An unsettled index is still returned, only not kept.
  if (IsSettled(*status, start)) cache.Keep(hostDirectory, index, *status);
  return index;
}

IndexReadAhead::IndexReadAhead(std::string hostDirectory)
    : hostDirectory_(std::move(hostDirectory)) {}

IndexReadAhead::~IndexReadAhead() = default;

bool IndexReadAhead::Begin() {
  // The general way keeps nothing to read ahead for.
  if (GeneralLookups()) return false;
  const int64_t start = NowNs();
  std::optional<DirectoryStatus> status = StatusOfDirectory(hostDirectory_);
  // Nothing is read for a directory that is missing, changed too recently to be kept, or already
  // in the cache.
  if (!status || !IsSettled(*status, start) || KeptIndexOf(hostDirectory_, *status)) return false;
  status_ = *status;
  // With its groups: a name search of every area comes soon enough.
  builder_ = DirectoryIndex::Builder::Open(hostDirectory_, true);
  return builder_ != nullptr;
}

// Returns true while there is more to do. False means finished or nothing to read, and later calls
// return false as well.
bool IndexReadAhead::Step(size_t work) {
  if (!begun_) {
    // Set before Begin, so that a directory turned down once is not tried again.
    begun_ = true;
    if (!Begin()) return false;
  }
  if (!builder_) return false;
  if (!builder_->Step(work)) return true;
  std::shared_ptr<const DirectoryIndex> index = builder_->Take();
  builder_.reset();
  // Read over several passes, it may hold some names from before a change
  // and some from after it: a directory that changed meanwhile is left for
  // the look-up to read again.
  if (StatusOfDirectory(hostDirectory_) == status_) Cache().Keep(hostDirectory_, index, status_);
  return false;
}

}  // namespace pc::dos
