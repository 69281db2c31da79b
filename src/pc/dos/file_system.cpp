/*
 * Sets up the drives and translates between DOS paths and host paths. The constructor registers
 * the standard devices, maps the drives and then tries to place the host's current directory on
 * one of them. Later calls share that state through impl_: paths go through Resolve, drive letters
 * through DriveFor. Each drive keeps its own current directory as a list of components, which
 * becomes short names only when it is reported.
 */
#include "pc/dos/file_system.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pc/dos/dos_devices.h"
#include "pc/dos/file_system_impl.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

// Makes the root absolute and removes "." and ".." by text, without following links:
// "/srv/a/../b/" becomes "/srv/b". Trailing slashes go, but "/" itself stays.
std::string NormalRoot(const std::string& root) {
  std::error_code ignored;
  std::filesystem::path path = std::filesystem::absolute(root.empty() ? "/" : root, ignored);
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string ProcessCurrentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string("/") : current.string();
}

}  // namespace

FileSystem::FileSystem(FileSystemSetup setup) : impl_(std::make_unique<Impl>()) {
  for (CharacterDevice* device : StandardDevices()) AddDevice(*device);
  // Guarantees at least one drive, which the fallback to drives.begin() below relies on.
  if (setup.drives.empty()) setup.drives.push_back({'C', "/"});
  for (const DriveMapping& mapping : setup.drives) {
    Drive drive;
    drive.letter = UpperAscii(std::string(1, mapping.letter))[0];
    drive.root = NormalRoot(mapping.hostRoot);
    std::error_code ignored;
    // The root with its links resolved is kept beside the plain one. Parts that do not exist are
    // accepted, and if resolving fails the plain root serves for both.
    drive.canonicalRoot = std::filesystem::weakly_canonical(drive.root, ignored).string();
    if (drive.canonicalRoot.empty()) drive.canonicalRoot = drive.root;
    // The set may hold the letter in either case, so both are looked up.
    drive.floppy = setup.floppyDrives.count(drive.letter) > 0 ||
                   setup.floppyDrives.count(static_cast<char>(drive.letter - 'A' + 'a')) > 0;
    // A letter mapped twice keeps the later mapping.
    impl_->drives[drive.letter] = std::move(drive);
  }
  impl_->currentDrive = impl_->drives.count('C') ? 'C' : impl_->drives.begin()->first;
  std::string hostCurrent =
      setup.hostCurrentDirectory.empty() ? ProcessCurrentDirectory() : setup.hostCurrentDirectory;
  // A host directory that cannot be placed on a drive leaves the choice above as it is.
  if (auto place = impl_->PlaceHostPath(hostCurrent)) {
    impl_->currentDrive = place->letter;
    impl_->drives[place->letter].current = place->components;
  }
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
FileSystem::~FileSystem() = default;

char FileSystem::CurrentDrive() const {
  return impl_->currentDrive;
}

uint16_t FileSystem::SetCurrentDrive(char letter) {
  // Letter 0 is swapped for '?' before the look-up, so it does not stand for the current drive
  // here.
  const Drive* drive = impl_->DriveFor(letter == 0 ? '?' : letter);
  if (drive == nullptr) return kInvalidDrive;
  impl_->currentDrive = drive->letter;
  return kOk;
}

DosResult<std::string> FileSystem::CurrentDirectory(char letter) const {
  const Drive* drive = impl_->DriveFor(letter);
  if (drive == nullptr) return {kInvalidDrive, {}};
  return {kOk, impl_->ShortNamesBelow(*drive, drive->current)};
}

// Changes the directory of the drive the path names, without making that drive current. The checks
// come before the assignment, so a failed call leaves the old directory in place.
uint16_t FileSystem::ChangeDirectory(std::string_view path) {
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return resolved.error;
  const ResolvedPath& target = resolved.value;
  if (!target.exists || !IsHostDirectory(target.HostPath())) return kPathNotFound;
  Drive* drive = impl_->DriveFor(target.drive == 0 ? '?' : target.drive);
  if (drive == nullptr) return kPathNotFound;
  drive->current = target.directory;
  // The last component is held apart from its parents: SF in directory and NODE1 in name give SF,
  // NODE1. An empty name adds nothing.
  if (!target.name.empty()) drive->current.push_back(target.name);
  return kOk;
}

DosResult<std::string> FileSystem::FullPath(std::string_view path) const {
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return {resolved.error, {}};
  const ResolvedPath& target = resolved.value;
  const Drive* drive = target.drive == 0 ? nullptr : impl_->DriveFor(target.drive);
  // A path that belongs to no drive has no DOS form, so its host path is returned with success.
  if (drive == nullptr) return {kOk, target.HostPath()};
  std::string full =
      std::string(1, drive->letter) + ":\\" + impl_->ShortNamesBelow(*drive, target.directory);
  if (!target.name.empty()) {
    // Directly under the root the text already ends in a backslash, as in "C:\", and a second one
    // must not be added.
    if (full.back() != '\\') full += '\\';
    // A name that does not exist yet has no directory entry to take an alias from, so it is only
    // put in upper case.
    full +=
        target.exists ? ShortNameOf(target.hostDirectory, target.name) : UpperAscii(target.name);
  }
  return {kOk, full};
}

DosResult<std::string> FileSystem::HostPath(std::string_view path) const {
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return {resolved.error, {}};
  return {kOk, resolved.value.HostPath()};
}

DosResult<std::string> FileSystem::DosPathOf(std::string_view hostPath) const {
  std::error_code ignored;
  // A relative host path is taken from the process's current directory, not from a DOS drive's.
  std::string absolute = std::filesystem::absolute(std::string(hostPath), ignored).string();
  auto place = impl_->PlaceHostPath(absolute);
  if (!place) return {kPathNotFound, {}};
  const Drive& drive = impl_->drives.at(place->letter);
  return {kOk,
          std::string(1, drive.letter) + ":\\" + impl_->ShortNamesBelow(drive, place->components)};
}

DosResult<uint64_t> FileSystem::FreeSpace(char letter) const {
  const Drive* drive = impl_->DriveFor(letter);
  if (drive == nullptr) return {kInvalidDrive, 0};
  struct statvfs info;
  if (statvfs(drive->root.c_str(), &info) != 0) return {kInvalidDrive, 0};
  // Plain bytes, without the cluster rounding and cap that DriveData applies.
  return {kOk, uint64_t{info.f_bavail} * info.f_frsize};
}

DosResult<DriveClass> FileSystem::ClassOfDrive(char letter) const {
  const Drive* drive = impl_->DriveFor(letter);
  if (drive == nullptr) return {kInvalidDrive, DriveClass::kFixed};
  return {kOk, drive->floppy ? DriveClass::kFloppy : DriveClass::kFixed};
}

}  // namespace pc::dos
