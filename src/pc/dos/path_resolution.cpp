#include "pc/dos/file_system_impl.h"

#include <filesystem>

#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

bool IsDotComponent(std::string_view component) {
  return component == "." || component == "..";
}

std::vector<std::string> SplitHostPath(const std::string& hostPath) {
  std::vector<std::string> components;
  for (const auto& part : std::filesystem::path(hostPath).lexically_normal()) {
    std::string text = part.string();
    if (text.empty() || text == "/") continue;
    components.push_back(text);
  }
  return components;
}

// The components of path below root, when root contains it.
std::optional<std::vector<std::string>> ComponentsBelow(const std::string& root,
                                                        const std::string& path) {
  std::vector<std::string> rootParts = SplitHostPath(root);
  std::vector<std::string> pathParts = SplitHostPath(path);
  if (pathParts.size() < rootParts.size()) return std::nullopt;
  for (size_t i = 0; i < rootParts.size(); ++i) {
    if (rootParts[i] != pathParts[i]) return std::nullopt;
  }
  return std::vector<std::string>(pathParts.begin() + rootParts.size(), pathParts.end());
}

// When every component is spelt as the host spells it, the walk would take
// each one as it is (an exact name wins): one look at the whole path does the
// walk's work. Returns false, leaving `resolved` as it was, otherwise.
bool WalkExactly(const std::string& hostDirectory, const std::vector<std::string>& components,
                 ResolvedPath& resolved) {
  std::string candidate = hostDirectory;
  for (const std::string& component : components) {
    if (IsDotComponent(component) || IsUnusableComponent(component) || HasWildcards(component)) {
      return false;
    }
    AppendHostName(candidate, component);
  }
  std::optional<DirectoryStatus> status = StatusOfDirectory(candidate);
  if (!status) return false;
  resolved.directory.insert(resolved.directory.end(), components.begin(), components.end());
  resolved.hostDirectory = std::move(candidate);
  resolved.status = status;
  return true;
}

}  // namespace

const Drive* FileSystem::Impl::DriveFor(char letter) const {
  auto found = drives.find(letter == 0 ? currentDrive : UpperAscii(std::string(1, letter))[0]);
  return found == drives.end() ? nullptr : &found->second;
}

Drive* FileSystem::Impl::DriveFor(char letter) {
  return const_cast<Drive*>(static_cast<const Impl*>(this)->DriveFor(letter));
}

std::optional<DrivePlace> FileSystem::Impl::PlaceHostPath(const std::string& hostPath) const {
  // The longest root that contains the path wins, so that a drive mapped
  // inside another drive's tree is used for the files under it.
  std::optional<DrivePlace> best;
  size_t bestDepth = 0;
  auto consider = [&](const Drive& drive, const std::string& root, const std::string& path) {
    auto below = ComponentsBelow(root, path);
    size_t depth = SplitHostPath(root).size();
    if (below && (!best || depth > bestDepth)) {
      best = DrivePlace{drive.letter, *below};
      bestDepth = depth;
    }
  };
  for (const auto& [letter, drive] : drives) consider(drive, drive.root, hostPath);
  if (best) return best;
  std::error_code ignored;
  std::string canonical = std::filesystem::weakly_canonical(hostPath, ignored).string();
  for (const auto& [letter, drive] : drives) consider(drive, drive.canonicalRoot, canonical);
  return best;
}

std::string FileSystem::Impl::ShortNamesBelow(const Drive& drive,
                                              const std::vector<std::string>& components) const {
  std::string names;
  std::string directory = drive.root;
  for (const std::string& component : components) {
    if (!names.empty()) names += '\\';
    names += ShortNameOf(directory, component);
    directory = JoinHostPath(directory, component);
  }
  return names;
}

DosResult<ResolvedPath> FileSystem::Impl::WalkHostDirectory(
    const std::vector<std::string>& components) const {
  // A host path is found as a DOS path is: each component as it is spelt,
  // else by its 8.3 name or without regard to case. The door upper-cases
  // paths (DEST=/srv/bbs/uploads reaches it as /SRV/BBS/UPLOADS\), and they
  // must still name the directory the SysOp wrote.
  ResolvedPath resolved;
  std::string directory(1, '/');
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      directory = std::filesystem::path(directory).parent_path().string();
      continue;
    }
    auto hostName = FindHostName(directory, component);
    if (!hostName || !IsHostDirectory(JoinHostPath(directory, *hostName))) {
      return {kPathNotFound, {}};
    }
    directory = JoinHostPath(directory, *hostName);
  }
  resolved.hostDirectory = std::move(directory);
  resolved.status = StatusOfDirectory(resolved.hostDirectory);
  if (auto place = PlaceHostPath(resolved.hostDirectory)) {
    resolved.drive = place->letter;
    resolved.directory = place->components;
  }
  return {kOk, std::move(resolved)};
}

DosResult<ResolvedPath> FileSystem::Impl::WalkDriveDirectory(
    const DosPath& path, const std::vector<std::string>& components) const {
  const Drive* drive = DriveFor(path.drive);
  if (drive == nullptr) return {kInvalidDrive, {}};
  ResolvedPath resolved;
  resolved.drive = drive->letter;
  if (!path.rooted) resolved.directory = drive->current;
  std::string hostDirectory = JoinHostPath(drive->root, "");
  for (const std::string& part : resolved.directory) {
    AppendHostName(hostDirectory, part);
  }
  if (WalkExactly(hostDirectory, components, resolved)) return {kOk, std::move(resolved)};
  for (const std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      // Never above the drive's root, as DOS stops at the root directory.
      if (!resolved.directory.empty()) {
        resolved.directory.pop_back();
        hostDirectory = std::filesystem::path(hostDirectory).parent_path().string();
      }
      continue;
    }
    if (IsUnusableComponent(component) || HasWildcards(component)) return {kPathNotFound, {}};
    auto hostName = FindHostName(hostDirectory, component);
    if (!hostName || !IsHostDirectory(JoinHostPath(hostDirectory, *hostName))) {
      return {kPathNotFound, {}};
    }
    resolved.directory.push_back(*hostName);
    hostDirectory = JoinHostPath(hostDirectory, *hostName);
  }
  resolved.status = StatusOfDirectory(hostDirectory);
  if (!resolved.status) return {kPathNotFound, {}};
  resolved.hostDirectory = hostDirectory;
  return {kOk, std::move(resolved)};
}

DosResult<ResolvedPath> FileSystem::Impl::Resolve(std::string_view text, bool lookupLast) const {
  if (text.find('\0') != std::string_view::npos) return {kPathNotFound, {}};
  DosPath path = ParseDosPath(text);
  std::vector<std::string> directory = path.components;
  std::string last;
  bool namesEntry =
      !directory.empty() && !path.endsWithSeparator && !IsDotComponent(directory.back());
  if (namesEntry) {
    last = directory.back();
    directory.pop_back();
  }
  auto walked =
      path.hostAbsolute ? WalkHostDirectory(directory) : WalkDriveDirectory(path, directory);
  if (!walked.ok() || !namesEntry) {
    walked.value.exists = walked.ok();
    return walked;
  }
  ResolvedPath& resolved = walked.value;
  if (IsUnusableComponent(last)) return {kPathNotFound, {}};
  resolved.name = last;
  if (lookupLast) {
    auto hostName = FindHostName(resolved.hostDirectory, last);
    resolved.exists = hostName.has_value();
    if (hostName) resolved.name = *hostName;
  }
  return walked;
}

}  // namespace pc::dos
