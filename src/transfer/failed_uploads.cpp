/*
 * Moves a file into a fixed folder under the door's directory, trying its own name first and
 * numbered ones after it. The rename itself settles whether a name is free, as one can be taken
 * between the look and the move.
 */
#include "transfer/failed_uploads.h"

#include "format/path_text.h"

namespace transfer {
namespace {

constexpr int kMostNumbers = 999;
constexpr size_t kBaseLength = 8;

bool Exists(pc::dos::FileSystem& files, const std::string& path) {
  return files.GetAttributes(path).ok();
}

}  // namespace

std::string NumberedName(std::string_view name, int n) {
  if (n == 0) return std::string(name);
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  std::string number = std::to_string(n);
  // UPLOADED.ZIP becomes UPLOADE1.ZIP for 1 and UPLOAD12.ZIP for 12. The number must not exceed 8
  // digits, or the subtraction wraps.
  size_t kept = std::min(base.size(), kBaseLength - number.size());
  return std::string(base.substr(0, kept)) + number + std::string(extension);
}

std::string MoveToFailedFolder(pc::dos::FileSystem& files, std::string_view doorDirectory,
                               std::string_view source, std::string_view name) {
  std::string folder = format::EnsureDirSlash(doorDirectory) + std::string(kFailedFolder);
  if (!Exists(files, folder)) files.MakeDirectory(folder);
  for (int n = 0; n <= kMostNumbers; ++n) {
    std::string target = folder + "\\" + NumberedName(name, n);
    // DOS refuses to rename onto a file; the look first only spares the try.
    if (Exists(files, target)) continue;
    if (files.Rename(source, target) == pc::dos::kOk) return target;
    // If the target exists now, the name was taken meanwhile and the next number is tried;
    // otherwise another name would not help.
    if (!Exists(files, target)) return {};
  }
  return {};
}

}  // namespace transfer
