/*
 * Looks for a wanted file among an archive's top-level entries and hands back its contents in
 * memory, using libarchive. The path is opened as a descriptor, a reader accepting only the listed
 * formats and filters is attached to it, and headers are then walked in stored order. Each entry
 * must pass the name match, the type and size checks and a bounded read before it becomes the
 * result. A better-ranked name found later replaces an earlier result, so the walk goes on until
 * the first wanted name turns up.
 */
#include "pc/host/archive_entry_search.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "pc/dos/ascii_case.h"

namespace pc::host {
namespace {

// What BBS files come in: ZIP, LHA/LZH, RAR, 7z, CAB and tar.
using Registration = int (*)(struct archive*);
constexpr Registration kFormats[] = {
    archive_read_support_format_zip,  archive_read_support_format_lha,
    archive_read_support_format_rar,  archive_read_support_format_rar5,
    archive_read_support_format_7zip, archive_read_support_format_cab,
    archive_read_support_format_tar,
};
// tar's compressions. The library runs an outside program for one it was
// built without; such a one is left out rather than run on a caller's file.
constexpr Registration kFilters[] = {
    archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
    archive_read_support_filter_xz,   archive_read_support_filter_lzma,
    archive_read_support_filter_lzip, archive_read_support_filter_zstd,
    archive_read_support_filter_lz4,  archive_read_support_filter_compress,
};
constexpr size_t kBlockSize = 64 * 1024;

struct ArchiveFree {
  void operator()(struct archive* archive) const { archive_read_free(archive); }
};
using ArchivePointer = std::unique_ptr<struct archive, ArchiveFree>;

// The filters the library decodes itself, found once.
const std::vector<Registration>& BuiltInFilters() {
  static const std::vector<Registration> filters = [] {
    std::vector<Registration> found;
    for (Registration filter : kFilters) {
      // Each filter gets its own reader, so one that is refused leaves nothing registered in the
      // readers used for searching.
      ArchivePointer probe(archive_read_new());
      // libarchive answers ARCHIVE_WARN when it would fall back to an outside program, so only
      // ARCHIVE_OK counts as built in.
      if (probe && filter(probe.get()) == ARCHIVE_OK) found.push_back(filter);
    }
    return found;
  }();
  return filters;
}

ArchivePointer NewReader() {
  ArchivePointer archive(archive_read_new());
  if (!archive) return nullptr;
  for (Registration format : kFormats) {
    if (format(archive.get()) != ARCHIVE_OK) return nullptr;
  }
  for (Registration filter : BuiltInFilters()) {
    if (filter(archive.get()) != ARCHIVE_OK) return nullptr;
  }
  return archive;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A plain file only: no link is followed and no device or pipe is waited on.
int OpenPlainFile(const std::string& hostPath) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
  // reject it.
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The index in `names` of the entry's name, or nothing.
std::optional<size_t> MatchedName(struct archive_entry* entry,
                                  const std::vector<std::string>& names) {
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr) path = archive_entry_pathname_utf8(entry);
  if (path == nullptr) return std::nullopt;
  // A nested path such as "docs/A.TXT" becomes an empty name here, which equals no non-empty
  // wanted name.
  std::string name = TopLevelName(path);
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameIgnoringCase(name, names[i])) return i;
  }
  return std::nullopt;
}

bool MayBeRead(struct archive_entry* entry, const ArchiveSearchLimits& limits) {
  if (archive_entry_filetype(entry) != AE_IFREG) return false;
  if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
    return false;
  }
  if (archive_entry_is_encrypted(entry)) return false;
  // An entry without a stored size passes, since ReadEntryData enforces the limit on the bytes
  // that really arrive.
  return !archive_entry_size_is_set(entry) ||
         (archive_entry_size(entry) >= 0 &&
          static_cast<uint64_t>(archive_entry_size(entry)) <= limits.entryBytes);
}

// The entry's data, whole; a byte more than the limit refuses it.
bool ReadEntryData(struct archive* archive, const ArchiveSearchLimits& limits, std::string& data) {
  data.clear();
  char buffer[4096];
  while (true) {
    // Room never reaches 0, which would look like the end of the data. With a limit of 8192 and
    // 8192 bytes held it is 1, so the next read tells an exact fit from an oversized entry.
    size_t room = limits.entryBytes + 1 - data.size();
    la_ssize_t got = archive_read_data(archive, buffer, std::min(room, sizeof buffer));
    if (got < 0) return false;
    if (got == 0) return true;
    data.append(buffer, static_cast<size_t>(got));
    if (data.size() > limits.entryBytes) return false;
  }
}

}  // namespace

// "././A.TXT" gives "A.TXT", while "./", "docs/" and "docs\A.TXT" give an empty string, as either
// slash counts as a separator.
std::string TopLevelName(std::string_view storedPath) {
  while (storedPath.starts_with("./")) storedPath.remove_prefix(2);
  if (storedPath.empty() || storedPath == "." || storedPath == "..") return {};
  if (storedPath.find_first_of("/\\") != std::string_view::npos) return {};
  return std::string(storedPath);
}

ArchiveSearch FindTopLevelEntry(const std::string& hostPath, const std::vector<std::string>& names,
                                const ArchiveSearchLimits& limits, std::string& data) {
  // Declared before the reader so that it is closed after it: archive_read_open_fd leaves the
  // descriptor to its caller.
  Descriptor file(OpenPlainFile(hostPath));
  if (file.get() < 0) return ArchiveSearch::kFailed;
  ArchivePointer archive = NewReader();
  if (!archive || archive_read_open_fd(archive.get(), file.get(), kBlockSize) != ARCHIVE_OK) {
    return ArchiveSearch::kFailed;
  }
  std::optional<size_t> best;  // the index of the name whose data `data` holds
  struct archive_entry* entry = nullptr;
  for (int seen = 0; seen < limits.entries; ++seen) {
    int header = archive_read_next_header(archive.get(), &entry);
    if (header == ARCHIVE_EOF) return best ? ArchiveSearch::kFound : ArchiveSearch::kNone;
    if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return ArchiveSearch::kFailed;
    std::optional<size_t> match = MatchedName(entry, names);
    // With names {A, B}, a stored B is taken and a later A replaces it; a second B is skipped
    // unread.
    if (!match || (best && *best <= *match)) continue;
    std::string read;
    if (!MayBeRead(entry, limits) || !ReadEntryData(archive.get(), limits, read)) {
      return ArchiveSearch::kFailed;
    }
    // Only a whole entry reaches the caller's string, but an earlier match stays there if a better
    // one then fails.
    data = std::move(read);
    best = match;
    if (*best == 0) return ArchiveSearch::kFound;
  }
  // The entry limit ran out before the archive's end, so a missing name cannot be reported as
  // kNone.
  return best ? ArchiveSearch::kFound : ArchiveSearch::kFailed;
}

}  // namespace pc::host
