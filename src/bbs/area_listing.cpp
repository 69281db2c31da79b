/*
 * Adds an upload's line to an area's SFFILES.BBS through the shared-file append, and searches the
 * loaded areas' directories for a name already in use.
 */
#include "bbs/area_listing.h"

#include <string>

#include "bbs/door_log.h"

namespace bbs {

uint16_t AppendListingEntry(pc::dos::FileSystem& files, std::string_view directory,
                            const ListingUpload& upload, int32_t dayNumber) {
  std::string path(directory);
  path += "SFFILES.BBS";
  std::string line = FormatListingLine(upload, dayNumber);
  line += "\r\n";
  return AppendToSharedFile(files, path, line);
}

bool IsDuplicateName(pc::dos::FileSystem& files, format::Heap& heap, const FileAreaTable& table,
                     std::string_view name) {
  constexpr uint8_t kArchive = 0x20;
  for (int number = 1; number <= table.areaCount; ++number) {
    std::string pattern = table.area(number).directory.Read(heap);
    // Without this skip the pattern would be the bare name, which is looked up in the current
    // directory.
    if (pattern.empty()) continue;
    pattern += name;
    pc::dos::FindData found;
    if (files.FindFirst(pattern, kArchive, found) == pc::dos::kOk) return true;
  }
  return false;
}

}  // namespace bbs
