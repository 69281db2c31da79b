#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc::host {

enum class ArchiveSearch {
  kFound,   // the entry's data is read whole
  kNone,    // an archive, readable to its end, without such an entry
  kFailed,  // no archive, a damaged one, or an entry that may not be read
};

struct ArchiveSearchLimits {
  size_t entryBytes = 8192;  // a bigger entry is refused, not cut
  int entries = 10000;       // entries looked at before the search gives up
};

// Looks through the archive at hostPath for a plain file at its top level
// whose name is one of `names`, in any case; an earlier name wins over a
// later one. Its data, read into memory and never onto disk, goes into
// `data`. An encrypted, linked or oversized match, or any error of the
// archive, fails the search. Archive kinds that would need an outside
// program are not read.
ArchiveSearch FindTopLevelEntry(const std::string& hostPath, const std::vector<std::string>& names,
                                const ArchiveSearchLimits& limits, std::string& data);

// An entry's path as stored, when it names something at the archive's top
// level: the name itself, without any leading "./"; empty otherwise.
std::string TopLevelName(std::string_view storedPath);

}  // namespace pc::host
