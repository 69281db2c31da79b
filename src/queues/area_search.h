#pragma once

#include <functional>
#include <string_view>

#include "bbs/file_areas.h"
#include "format/heap.h"
#include "pc/dos/file_system.h"

namespace queues {

// Every ordinary file matching a DOS wildcard pattern in every area's
// directory, areas in number order, files in the order the directory search
// gives them. `found` returns false to stop. A pattern holding a separator, a
// drive or a parent step would reach outside the areas: it finds nothing.
void SearchAreas(pc::dos::FileSystem& files, format::Heap& heap, const bbs::FileAreaTable& areas,
                 std::string_view pattern,
                 const std::function<bool(int area, const pc::dos::FindData& file)>& found);

}  // namespace queues
