/*
 * Moves the files a receive left in a staging directory into the upload directory without
 * replacing anything there. PlaceReceivedFiles collects the files first, then gives each a cleaned
 * name, looks for a clash and moves it, so each one ends up in either `placed` or `refused`.
 * NameTaken catches names that differ only in case, which the file system may allow side by side;
 * the move itself catches an exact name that turns up after that look.
 */
#include "hslink/received_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "pc/dos/ascii_case.h"

namespace hslink {
namespace {

constexpr size_t kLongestName = 255;
constexpr mode_t kPlacedMode = 0644;

bool NameTaken(const std::filesystem::path& directory, const std::string& name) {
  std::string wanted = pc::AsciiLowered(name);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (pc::AsciiLowered(entry.path().filename().string()) == wanted) return true;
  }
  return false;
}

// Never over an existing file, even one that appeared since NameTaken looked.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean the flag is not supported; any other is final, and its errno is left for
  // PlaceReceivedFiles to report.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a link cannot replace either.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

std::string SafeUploadName(std::string_view sentName) {
  size_t cut = sentName.find_last_of("/\\:");
  // "C:\UP\..GAME.ZIP" is cut to "..GAME.ZIP" here and ends as "GAME.ZIP".
  if (cut != std::string_view::npos) sentName.remove_prefix(cut + 1);
  std::string name;
  for (char c : sentName) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) name += c;
  }
  // Runs after control bytes are gone, so none can shield a leading dot. A name of dots alone,
  // such as "..", becomes empty and then "UPLOAD".
  size_t first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() > kLongestName) name.resize(kLongestName);
  return name.empty() ? "UPLOAD" : name;
}

Placement PlaceReceivedFiles(const std::filesystem::path& staging,
                             const std::filesystem::path& uploadDirectory) {
  Placement placement;
  std::vector<std::filesystem::path> received;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(staging, error)) {
    if (entry.is_regular_file(error) && !entry.is_symlink(error)) received.push_back(entry.path());
  }
  // Sorting fixes who wins when two files clean to one name: the first is placed, and NameTaken
  // then finds it and refuses the second.
  std::sort(received.begin(), received.end());
  for (const std::filesystem::path& file : received) {
    std::string name = SafeUploadName(file.filename().string());
    std::filesystem::path target = uploadDirectory / name;
    bool taken = NameTaken(uploadDirectory, name);
    if (taken || !MoveWithoutReplacing(file, target)) {
      // errno tells something only when the move was tried, hence `taken` comes first.
      bool clash = taken || errno == EEXIST;
      placement.refused.push_back(
          name + ": " + (clash ? "a file of that name is already there" : std::strerror(errno)));
      std::filesystem::remove(file, error);
      continue;
    }
    chmod(target.c_str(), kPlacedMode);
    placement.placed.push_back(name);
  }
  return placement;
}

}  // namespace hslink
