#include "queues/area_search.h"

#include <string>

namespace queues {
namespace {

bool StaysInsideArea(std::string_view pattern) {
  return pattern.find_first_of("\\/:") == std::string_view::npos &&
         pattern.find("..") == std::string_view::npos;
}

}  // namespace

void SearchAreas(pc::dos::FileSystem& files, format::Heap& heap, const bbs::FileAreaTable& areas,
                 std::string_view pattern,
                 const std::function<bool(int area, const pc::dos::FindData& file)>& found) {
  if (pattern.empty() || !StaysInsideArea(pattern)) return;
  for (int area = 1; area <= areas.areaCount; ++area) {
    std::string directory = areas.area(area).directory.Read(heap);
    // No directory text (it did not fit the heap): the pattern alone would
    // search the current directory.
    if (directory.empty()) continue;
    pc::dos::FindData file;
    for (uint16_t result = files.FindFirst(directory + std::string(pattern), 0, file);
         result == pc::dos::kOk; result = files.FindNext(file)) {
      if (!found(area, file)) return;
    }
  }
}

}  // namespace queues
