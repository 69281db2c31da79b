// Calls on names: delete, rename, attributes, make and remove directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/dos/attributes.h"
#include "pc/dos/file_system_impl.h"
#include "pc/dos/host_directory.h"
#include "pc/dos/host_errors.h"

namespace pc::dos {
namespace {

// A name DOS may give a new entry: no wildcards (so that no host file is ever
// called "*"), no control bytes.
bool IsNewName(const std::string& name) {
  // An empty name is refused as well: it means the path resolved with no last component, so there
  // is nothing to create.
  return !name.empty() && !HasWildcards(name);
}

}  // namespace

// The checks run from the DOS name towards the host file, and the first that fails decides the
// error; the host is changed only by the last step, unlink.
uint16_t FileSystem::Delete(std::string_view path) {
  if (impl_->DeviceNamed(path)) return kAccessDenied;
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return resolved.error;
  const ResolvedPath& target = resolved.value;
  if (target.name.empty()) return kAccessDenied;
  if (!target.exists) return kFileNotFound;
  std::string hostPath = target.HostPath();
  struct stat info;
  // stat follows a symbolic link but unlink does not: a link to a directory is refused here, while
  // deleting a link to a file removes the link and leaves the file it points to.
  if (stat(hostPath.c_str(), &info) != 0) return DosErrorFromErrno(errno);
  if (S_ISDIR(info.st_mode) || IsReadOnlyHostEntry(hostPath, info)) return kAccessDenied;
  if (unlink(hostPath.c_str()) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

namespace {

// Shared by Rename and RenameReplacing. The source is resolved and checked before the target, so
// when both are bad the caller gets the source's error.
uint16_t RenameHost(FileSystem::Impl& impl, std::string_view from, std::string_view to,
                    bool replacing) {
  if (impl.DeviceNamed(from) || impl.DeviceNamed(to)) return kAccessDenied;
  auto source = impl.Resolve(from);
  if (!source.ok()) return source.error;
  if (source.value.name.empty()) return kPathNotFound;
  if (!source.value.exists) return kFileNotFound;
  auto target = impl.Resolve(to);
  if (!target.ok()) return target.error;
  // Drives are compared only when both are nonzero; a drive of 0 on either side lets the rename go
  // on.
  if (source.value.drive != 0 && target.value.drive != 0 &&
      source.value.drive != target.value.drive) {
    return kNotSameDevice;
  }
  if (target.value.name.empty()) return kAccessDenied;
  // A plain rename refuses every existing target, so renaming an entry to its own name is denied
  // too. A replacing one accepts only a regular file, and a failed stat counts as not being one.
  if (target.value.exists) {
    struct stat info;
    bool isPlainFile = stat(target.value.HostPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (!replacing || !isPlainFile) return kAccessDenied;
  } else if (!IsNewName(target.value.name)) {
    return kPathNotFound;
  }
  const std::string sourcePath = source.value.HostPath(), targetPath = target.value.HostPath();
  if (replacing) {
    // The host's rename puts the source in the target's place in one step, so the target name is
    // never missing in between.
    if (std::rename(sourcePath.c_str(), targetPath.c_str()) != 0) return DosErrorFromErrno(errno);
    return kOk;
  }
  // Another node may make the name between the look above and the rename:
  // DOS never renames onto a file, so neither may the host.
  int error = RenameHostNoReplace(sourcePath, targetPath);
  // The same answer as the look above gives for an existing target, so the caller can't tell which
  // of the two found it.
  if (error == EEXIST) return kAccessDenied;
  if (error != 0) return DosErrorFromErrno(error);
  return kOk;
}

}  // namespace

uint16_t FileSystem::Rename(std::string_view from, std::string_view to) {
  return RenameHost(*impl_, from, to, false);
}

uint16_t FileSystem::RenameReplacing(std::string_view from, std::string_view to) {
  return RenameHost(*impl_, from, to, true);
}

// Unlike SetAttributes, this doesn't refuse a path with an empty last name.
DosResult<uint8_t> FileSystem::GetAttributes(std::string_view path) {
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return {resolved.error, 0};
  if (!resolved.value.exists) return {kFileNotFound, 0};
  std::string hostPath = resolved.value.HostPath();
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return {DosErrorFromErrno(errno), 0};
  return {kOk, AttributesOfHostEntry(hostPath, info)};
}

uint16_t FileSystem::SetAttributes(std::string_view path, uint8_t attributes) {
  // Either bit is enough to refuse, and this comes before the path is resolved, so a bad path with
  // such a bit still gives access denied.
  if (attributes & (kDirectory | kVolumeLabel)) return kAccessDenied;
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return resolved.error;
  if (resolved.value.name.empty()) return kAccessDenied;
  if (!resolved.value.exists) return kFileNotFound;
  return StoreAttributes(resolved.value.HostPath(), attributes);
}

uint16_t FileSystem::MakeDirectory(std::string_view path) {
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return resolved.error;
  const ResolvedPath& target = resolved.value;
  if (target.name.empty() || target.exists) return kAccessDenied;
  if (!IsNewName(target.name)) return kPathNotFound;
  // The process's umask narrows the 0777. If the name has appeared since Resolve, mkdir fails and
  // its errno is translated.
  if (mkdir(target.HostPath().c_str(), 0777) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

uint16_t FileSystem::RemoveDirectory(std::string_view path) {
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return resolved.error;
  const ResolvedPath& target = resolved.value;
  if (target.name.empty()) return kAccessDenied;
  std::string hostPath = target.HostPath();
  if (!target.exists || !IsHostDirectory(hostPath)) return kPathNotFound;
  // The whole path as one list, to compare with a drive's current directory: directory {A, B} and
  // name C give {A, B, C}.
  std::vector<std::string> components = target.directory;
  components.push_back(target.name);
  // Only an exact match is caught here. With {A, B, C, D} current, removing {A, B, C} passes this
  // loop, but rmdir then fails because C still holds D.
  for (const auto& [letter, drive] : impl_->drives) {
    if (letter == target.drive && drive.current == components) return kRemoveCurrentDirectory;
  }
  if (rmdir(hostPath.c_str()) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

}  // namespace pc::dos
