/*
 * Collects the distinct directories of the loaded areas and hands them to the machine's idle work,
 * which moves on to the next directory only when IndexAhead returns false.
 */
#include "bbs/area_index_warm_up.h"

#include <set>
#include <string>
#include <vector>

namespace bbs {

void WarmAreaIndexesWhileIdle(pc::Machine& machine, format::Heap& heap,
                              const FileAreaTable& table) {
  std::vector<std::string> directories;
  std::set<std::string> seen;
  for (int number = 1; number <= table.areaCount; ++number) {
    std::string directory = table.area(number).directory.Read(heap);
    // An area without a directory text is never looked in.
    if (!directory.empty() && seen.insert(directory).second) {
      directories.push_back(std::move(directory));
    }
  }
  // The idle step reads directories[next] before it compares next with the size, so an empty list
  // must not be registered.
  if (directories.empty()) return;
  pc::dos::FileSystem& files = machine.files();
  machine.AddIdleWork([directories = std::move(directories), next = size_t{0}, &files]() mutable {
    if (!files.IndexAhead(directories[next])) ++next;
    return next < directories.size();
  });
}

}  // namespace bbs
