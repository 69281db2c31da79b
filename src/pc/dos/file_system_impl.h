#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/directory_index.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/file_system.h"
#include "pc/dos/handle_table.h"
#include "pc/dos/host_directory.h"

namespace pc::dos {

struct Drive {
  char letter = 'C';
  std::string root;           // host directory, absolute, without a trailing "/"
  std::string canonicalRoot;  // the same with links resolved, to place host paths
  bool floppy = false;
  std::vector<std::string> current;  // host names of the current directory below the root
};

// Where a DOS path leads on the host. The directory part exists; the last
// component may not.
struct ResolvedPath {
  char drive = 0;                      // 0: a host path that no drive maps
  std::vector<std::string> directory;  // host names below the drive root
  std::string hostDirectory;
  std::string name;  // host name of the last component; empty: the directory itself
  bool exists = false;
  // The directory's status as the walk found it, for its index.
  std::optional<DirectoryStatus> status;

  std::string HostPath() const { return JoinHostPath(hostDirectory, name); }
};

// A host path placed on a drive: its letter and the host names below the root.
struct DrivePlace {
  char letter = 0;
  std::vector<std::string> components;
};

struct FileSystem::Impl {
  std::map<char, Drive> drives;
  char currentDrive = 'C';
  HandleTable handles;
  std::vector<CharacterDevice*> devices;
  // The directory IndexAhead is in the middle of.
  std::string indexAheadPath;
  std::unique_ptr<IndexReadAhead> indexAhead;

  // The device a path names by its last component (any directory, any extension).
  CharacterDevice* DeviceNamed(std::string_view path) const;
  DosResult<Handle> OpenDevice(CharacterDevice& device, uint8_t access);

  // 0 names the current drive; null when the letter is not mapped.
  const Drive* DriveFor(char letter) const;
  Drive* DriveFor(char letter);
  // With lookupLast false the last component is kept as given (a find pattern).
  DosResult<ResolvedPath> Resolve(std::string_view path, bool lookupLast = true) const;
  std::optional<DrivePlace> PlaceHostPath(const std::string& hostPath) const;
  // The 8.3 names of host components below a drive root, joined with "\".
  std::string ShortNamesBelow(const Drive& drive, const std::vector<std::string>& components) const;

 private:
  DosResult<ResolvedPath> WalkHostDirectory(const std::vector<std::string>& components) const;
  DosResult<ResolvedPath> WalkDriveDirectory(const DosPath& path,
                                             const std::vector<std::string>& components) const;
};

}  // namespace pc::dos
