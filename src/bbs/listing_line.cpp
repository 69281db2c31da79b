/*
 * Builds the line that records an upload in an area's listing, splits stored lines for display,
 * and works out which file holds an area's listing. The functions share no state.
 */
#include "bbs/listing_line.h"

#include "format/date_picture.h"
#include "format/number_picture.h"
#include "format/path_text.h"
#include "format/text.h"

namespace bbs {
namespace {

// The column where descriptions start: 12 for the name, 9 for the size, 10 for the date and 2
// blanks.
constexpr size_t kContinuationIndent = 33;

}  // namespace

std::string FormatListingLine(const ListingUpload& upload, int32_t dayNumber) {
  return format::PadRight(upload.fileName, 12) +
         format::FormatNumber("#,###,###", upload.fileSize) +
         format::FormatDate("  mm-dd-yy", dayNumber) + "  " + upload.description;
}

std::vector<std::string> SplitContinuationLines(std::string_view stored) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    // "ab", a mark and "cd" give "ab" and then "cd" behind the indent. Empty input still gives one
    // empty line.
    size_t mark = stored.find(kContinuationMark, start);
    std::string_view part =
        stored.substr(start, mark == std::string_view::npos ? mark : mark - start);
    lines.push_back(lines.empty() ? std::string(part)
                                  : std::string(kContinuationIndent, ' ') + std::string(part));
    if (mark == std::string_view::npos) return lines;
    start = mark + 1;
  }
}

std::string ListingFilePath(uint8_t listingKind, std::string_view areaDirectory, int areaNumber,
                            std::string_view listingDirectory) {
  // The area directory is used as it stands and must already end in a backslash; the listing
  // directory gets one here.
  if (listingKind == 0) return std::string(areaDirectory) + "SFFILES.BBS";
  if (listingKind == 1) {
    return format::EnsureDirSlash(listingDirectory) + "SFFILES." + std::to_string(areaNumber);
  }
  return {};
}

}  // namespace bbs
