/*
 * Turns one file name into an ordered list of paths and returns the first that names an existing
 * file. PlacesLookedAt builds the whole list without touching the disk; FindOnPath then tests it
 * from the front, so order alone decides between files of the same name.
 */
#include "run/find_on_path.h"

#include "format/path_text.h"

namespace run {
namespace {

// A file, not a directory or volume label, that DOS can see.
bool IsFile(pc::Machine& machine, const std::string& path) {
  auto attributes = machine.files().GetAttributes(path);
  if (!attributes.ok()) return false;
  return (attributes.value & (pc::dos::kDirectory | pc::dos::kVolumeLabel)) == 0;
}

void AddSearchPath(pc::Machine& machine, std::string_view name, std::vector<std::string>& places) {
  std::string searchPath = machine.Environment("PATH").value_or("");
  size_t start = 0;
  // The <= lets an empty PATH through once, and its empty element is skipped. For "C:\A;D:\B", 9
  // characters long, start goes 0, 5, 10 and the loop ends.
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(';', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string element = searchPath.substr(start, end - start);
    if (!element.empty()) places.push_back(format::EnsureDirSlash(element) + std::string(name));
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> PlacesLookedAt(pc::Machine& machine, std::string_view name,
                                        std::string_view doorDirectory) {
  std::vector<std::string> places;
  // An empty name would otherwise yield bare directories.
  if (name.empty()) return places;
  places.emplace_back(name);
  if (machine.dosMajor() >= 3) places.push_back(std::string(doorDirectory) + std::string(name));
  AddSearchPath(machine, name, places);
  return places;
}

std::optional<std::string> FindOnPath(pc::Machine& machine, std::string_view name,
                                      std::string_view doorDirectory) {
  for (const std::string& place : PlacesLookedAt(machine, name, doorDirectory)) {
    if (IsFile(machine, place)) return place;
  }
  return std::nullopt;
}

}  // namespace run
