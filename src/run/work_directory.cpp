#include "run/work_directory.h"

#include <vector>

namespace run {

std::string WorkDirectoryFor(std::string_view doorDirectory, uint8_t nodeNumber) {
  std::string number = std::to_string(nodeNumber);
  if (number.size() == 1) number = "0" + number;
  return std::string(doorDirectory) + "TDLTR" + number + ".WRK";
}

void DeleteNormalFiles(pc::dos::FileSystem& files, std::string_view directory) {
  std::string prefix(directory);
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':') {
    prefix += '\\';
  }
  // The names are gathered first so that deleting cannot disturb the search.
  std::vector<std::string> names;
  pc::dos::FindData found;
  for (uint16_t error = files.FindFirst(prefix + "*.*", 0, found); error == pc::dos::kOk;
       error = files.FindNext(found)) {
    constexpr uint8_t kNotNormal =
        pc::dos::kHidden | pc::dos::kSystem | pc::dos::kDirectory | pc::dos::kVolumeLabel;
    if ((found.attribute & kNotNormal) == 0) names.push_back(found.name);
  }
  for (const std::string& name : names) files.Delete(prefix + name);
}

void PrepareWorkDirectory(pc::dos::FileSystem& files, std::string_view directory) {
  if (files.MakeDirectory(directory) != pc::dos::kOk) DeleteNormalFiles(files, directory);
}

}  // namespace run
