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

std::optional<std::string> FindOnSearchPath(pc::Machine& machine, std::string_view name) {
  std::string searchPath = machine.Environment("PATH").value_or("");
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(';', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string element = searchPath.substr(start, end - start);
    if (!element.empty()) {
      std::string candidate = format::EnsureDirSlash(element) + std::string(name);
      if (IsFile(machine, candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindOnPath(pc::Machine& machine, std::string_view name,
                                      std::string_view doorDirectory) {
  if (name.empty()) return std::nullopt;
  std::string asGiven(name);
  if (IsFile(machine, asGiven)) return asGiven;
  if (machine.dosMajor() >= 3) {
    std::string inDoorDirectory = std::string(doorDirectory) + asGiven;
    if (IsFile(machine, inDoorDirectory)) return inDoorDirectory;
  }
  return FindOnSearchPath(machine, name);
}

}  // namespace run
