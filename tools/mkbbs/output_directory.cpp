#include "mkbbs/output_directory.h"

namespace mkbbs {

std::string RefusalToWriteInto(const std::filesystem::path& directory, bool force) {
  std::error_code error;
  if (!std::filesystem::exists(directory, error)) return {};
  if (!std::filesystem::is_directory(directory, error)) {
    return directory.string() + " is not a directory";
  }
  if (force || std::filesystem::is_empty(directory, error)) return {};
  // A drop file a running BBS still needs is the very file a tree rewrites.
  return directory.string() +
         " is not empty; give --force to write a sample BBS over what is there";
}

}  // namespace mkbbs
