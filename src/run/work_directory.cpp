/*
 * Names the files and directories a node uses, and moves what must not be lost into a directory
 * for the SysOp. The node number in the names keeps nodes that share a directory apart. Callers
 * pass DOS paths; the moving is done on host paths, and the place reported back is a DOS path
 * again. KeepLeftovers passes each entry of the work directory to KeepForSysOp, which moves first
 * and notes afterwards.
 */
#include "run/work_directory.h"

#include <vector>

#include "format/path_text.h"
#include "pc/kept_files.h"

namespace run {
namespace {

constexpr std::string_view kSwapFileExtension = ".SWP";

std::string HostDirectoryOf(pc::dos::FileSystem& files, std::string_view dosDirectory) {
  std::string path(dosDirectory);
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  auto host = files.HostPath(path);
  return host.ok() ? host.value : std::string();
}

std::string FileNameOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace

// Node 7 gives 07 and node 255 gives 255. With three digits at most, the five-letter stems below
// still fit the eight characters of a DOS name.
std::string NodeNumberText(uint8_t nodeNumber) {
  std::string number = std::to_string(nodeNumber);
  if (number.size() == 1) number = "0" + number;
  return number;
}

std::string WorkDirectoryFor(std::string_view doorDirectory, uint8_t nodeNumber) {
  return std::string(doorDirectory) + "TDLTR" + NodeNumberText(nodeNumber) + ".WRK";
}

std::string SendListFor(std::string_view doorDirectory, uint8_t nodeNumber) {
  return std::string(doorDirectory) + "FILES" + NodeNumberText(nodeNumber) + ".2GO";
}

std::string SwapFileFor(std::string_view temp, std::string_view tmp, uint8_t nodeNumber) {
  std::string_view directory = temp.empty() ? tmp : temp;
  std::string name = "TDLTR" + NodeNumberText(nodeNumber) + std::string(kSwapFileExtension);
  if (directory.empty()) return name;
  return format::EnsureDirSlash(directory) + name;
}

std::string FallbackDirectoryFor(std::string_view doorDirectory) {
  return std::string(doorDirectory) + "UPLOADS\\";
}

std::string KeptDirectoryFor(std::string_view doorDirectory) {
  return std::string(doorDirectory) + "KEPT\\";
}

void DeleteNormalFiles(pc::dos::FileSystem& files, std::string_view directory) {
  std::string prefix(directory);
  // A bare drive such as C: gets no backslash, which would turn its current directory into its
  // root. An empty directory likewise stays the current one.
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
  // The result is ignored, because the directory may well exist already.
  files.MakeDirectory(directory);
}

std::optional<std::string> KeepForSysOp(pc::dos::FileSystem& files, const std::string& hostPath,
                                        std::string_view keptDirectory, std::string_view reason,
                                        const KeptNotes& notes) {
  std::string keptHost = HostDirectoryOf(files, keptDirectory);
  // The kept directory is made only when first needed, then looked up again; if it still cannot be
  // resolved, the file stays where it is.
  if (keptHost.empty()) {
    files.MakeDirectory(keptDirectory);
    keptHost = HostDirectoryOf(files, keptDirectory);
  }
  if (keptHost.empty()) return std::nullopt;
  std::string name = FileNameOf(hostPath);
  // Read before the move, after which nothing stands at hostPath. An entry that cannot be
  // described is still kept, with blank details in its note.
  pc::HostEntry what = pc::DescribeHostEntry(hostPath).value_or(pc::HostEntry{});
  std::optional<std::string> kept = pc::KeepHostEntry(hostPath, keptHost, name);
  if (!kept) return std::nullopt;
  // Uses the name KeepHostEntry returned, so that the note and the caller point at the entry's
  // actual place.
  std::string where = format::EnsureDirSlash(keptDirectory) + *kept;
  bbs::KeptFile note{name, what.bytes, what.stamp.date, what.stamp.time, std::string(reason),
                     where};
  notes.log.WriteKeptNote(notes.systemDirectory, notes.nodeNumber, note);
  return where;
}

int KeepLeftovers(pc::dos::FileSystem& files, std::string_view workDirectory,
                  std::string_view keptDirectory, const KeptNotes& notes) {
  std::string workHost = HostDirectoryOf(files, workDirectory);
  if (workHost.empty()) return 0;
  int kept = 0;
  for (const pc::HostEntry& entry : pc::ListHostEntries(workHost)) {
    std::string path = workHost + "/" + entry.name;
    // An entry that cannot be moved is left and not counted, and the rest are still tried.
    if (KeepForSysOp(files, path, keptDirectory, "left by an earlier run", notes)) ++kept;
  }
  return kept;
}

}  // namespace run
