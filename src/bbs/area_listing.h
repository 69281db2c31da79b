#pragma once

#include <cstdint>
#include <string_view>

#include "bbs/file_areas.h"
#include "bbs/listing_line.h"
#include "format/heap.h"
#include "pc/dos/file_system.h"

namespace bbs {

// Adds the upload's line to directory + "SFFILES.BBS" (created when missing),
// dated dayNumber. The DOS result: 0 when the line was written and the file
// closed.
uint16_t AppendListingEntry(pc::dos::FileSystem& files, std::string_view directory,
                            const ListingUpload& upload, int32_t dayNumber);

// An ordinary file of that name is in the directory of one of the loaded
// areas, whatever the configuration says about duplicate checks.
// An area whose directory is empty (its text did not fit the heap) holds none.
bool IsDuplicateName(pc::dos::FileSystem& files, format::Heap& heap, const FileAreaTable& table,
                     std::string_view name);

}  // namespace bbs
