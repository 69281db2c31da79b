#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "pc/host/archive_entry_search.h"

namespace pc {

struct ArchiveDescriptionLimits {
  host::ArchiveSearchLimits search;
  int milliseconds = 3000;          // wall time for the whole archive
  size_t memoryBytes = 256u << 20;  // beyond what the door already uses
};

// The data of the archive's top-level FILE_ID.DIZ, or else its DESC.SDI.
// Archives come from callers, so the library reads this one in a process of
// its own, held to the time and memory limits (and to writing no file at
// all) and killed past them: a crafted archive can cost at most that, and
// a fault in the library ends only that process. Nothing when the file is
// no archive, holds neither entry, or anything goes wrong.
std::optional<std::string> ReadArchiveDescription(const std::string& hostPath,
                                                  const ArchiveDescriptionLimits& limits = {});

}  // namespace pc
