#include "pc/dos/spelling_probe.h"

#include <sys/stat.h>

#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

bool EntryExists(const std::string& hostDirectory, std::string_view name) {
  std::string path = JoinHostPath(hostDirectory, name);
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsPlainComponent(std::string_view component) {
  return !component.empty() && component != "." && component != ".." &&
         component.find('/') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ProbeHostSpelling(const std::string& hostDirectory,
                                             std::string_view component) {
  if (!IsPlainComponent(component)) return std::nullopt;
  if (EntryExists(hostDirectory, component)) return std::string(component);
  std::string upper = UpperAscii(component);
  if (upper != component && EntryExists(hostDirectory, upper)) return upper;
  return std::nullopt;
}

std::optional<DirectoryEntry> ProbeShortSpelling(const std::string& hostDirectory,
                                                 std::string_view component) {
  if (!IsPlainComponent(component)) return std::nullopt;
  if (IsValidShortName(component)) {
    if (!EntryExists(hostDirectory, component)) return std::nullopt;
    return DirectoryEntry{std::string(component), std::string(component)};
  }
  // Spelt otherwise, the name as given may be a long name (whose alias the
  // index must give) or a case variant that is not the first of its kind.
  if (EntryExists(hostDirectory, component)) return std::nullopt;
  std::string upper = UpperAscii(component);
  if (!IsValidShortName(upper) || !EntryExists(hostDirectory, upper)) return std::nullopt;
  return DirectoryEntry{upper, upper};
}

}  // namespace pc::dos
