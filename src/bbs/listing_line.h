#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bbs {

// One accepted upload as an area listing records it.
struct ListingUpload {
  std::string fileName;
  int32_t fileSize = 0;
  std::string description;
};

// The listing line without its line end: the name padded to 12, the size in
// "#,###,###", the date in "  mm-dd-yy", two blanks, the description.
std::string FormatListingLine(const ListingUpload& upload, int32_t dayNumber);

// A stored listing line split at its continuation marks (0x02): the first
// display line, then each further part behind 33 blanks.
std::vector<std::string> SplitContinuationLines(std::string_view stored);

inline constexpr char kContinuationMark = '\x02';

// The listing file of an area: kind 0 the area directory + "SFFILES.BBS",
// kind 1 EnsureDirSlash(listingDirectory) + "SFFILES." + the area number;
// empty for any other kind.
std::string ListingFilePath(uint8_t listingKind, std::string_view areaDirectory, int areaNumber,
                            std::string_view listingDirectory);

}  // namespace bbs
