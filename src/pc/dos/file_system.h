#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_error.h"

namespace pc::dos {

class CharacterDevice;

using Handle = uint16_t;

// File attribute bits.
enum Attribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolumeLabel = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
};

// Open-mode byte: access in bits 0-2, sharing in bits 4-6.
enum OpenAccess : uint8_t { kReadAccess = 0, kWriteAccess = 1, kReadWriteAccess = 2 };
enum OpenSharing : uint8_t {
  kCompatibility = 0x00,
  kDenyAll = 0x10,
  kDenyWrite = 0x20,
  kDenyRead = 0x30,
  kDenyNone = 0x40,
};

// The open-mode byte of an access and a sharing mode (the two enums cannot be
// or-ed directly in C++20).
constexpr uint8_t OpenMode(OpenAccess access, OpenSharing sharing = kCompatibility) {
  return static_cast<uint8_t>(static_cast<uint8_t>(access) | static_cast<uint8_t>(sharing));
}

enum SeekOrigin : uint8_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

enum class DriveClass : uint8_t { kFixed, kFloppy };

// Packed DOS date and time as the directory entry holds them.
struct FileStamp {
  uint16_t date = 0;  // (year-1980)<<9 | month<<5 | day
  uint16_t time = 0;  // hours<<11 | minutes<<5 | seconds/2
};

struct FindListing;

// The disk transfer area of find first / find next.
struct FindData {
  uint8_t attribute = 0;
  FileStamp stamp;
  uint32_t size = 0;
  std::string name;  // upper-case 8.3 name, as DOS shows it

  // Search state kept between calls.
  std::string searchHostDirectory;
  std::string searchPattern;
  uint8_t searchAttributes = 0;
  size_t nextIndex = 0;
  // The entries that matched the pattern when the search began; find next
  // walks them, so a search is not disturbed by files deleted meanwhile.
  std::shared_ptr<const FindListing> searchListing;
};

struct DriveMapping {
  char letter = 'C';
  std::string hostRoot;
};

struct FileSystemSetup {
  std::vector<DriveMapping> drives;  // empty: C: is "/"
  std::set<char> floppyDrives;
  std::string hostCurrentDirectory;  // empty: the process's current directory
};

// DOS file services over the host file system. DOS paths may use either
// separator; components are found without regard to case (an exact match
// first), ".." stops at a drive's root, and every host file is seen under a
// valid upper-case 8.3 name (an alias for names that are not one).
class FileSystem {
 public:
  explicit FileSystem(FileSystemSetup setup);
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // A new file gets the name as given; an existing one (found under any of
  // its names) is emptied. The handle is read/write whatever the attributes.
  DosResult<Handle> Create(std::string_view path, uint8_t attributes = 0);
  // Create only when no file of that name exists (error 80 otherwise).
  DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes = 0);
  // Error 12 for a bad access or sharing field. Sharing is accepted, not enforced.
  DosResult<Handle> Open(std::string_view path, uint8_t openMode);
  // Error 5 when another process holds a conflicting fcntl lock on the region.
  DosResult<uint32_t> Read(Handle handle, std::span<uint8_t> buffer);
  // A write of zero bytes truncates the file at the current position, as DOS
  // does. After a seek to the end, writes go to the file's true end in one
  // host write each, so that processes appending to one file never collide.
  // A full disk shows as a short count, not as an error.
  DosResult<uint32_t> Write(Handle handle, std::span<const uint8_t> data);
  // Error 1 for a bad origin or a position before the start of the file.
  DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin);
  uint16_t Truncate(Handle handle);  // at the current position
  uint16_t Commit(Handle handle);    // flush to the disk
  uint16_t Close(Handle handle);
  // A second handle to the same open file (45h); closing one commits the file.
  DosResult<Handle> Duplicate(Handle handle);
  DosResult<FileStamp> GetStamp(Handle handle);
  uint16_t SetStamp(Handle handle, FileStamp stamp);

  uint16_t Delete(std::string_view path);
  uint16_t Rename(std::string_view from, std::string_view to);
  // Like Rename, but an existing file at `to` is replaced in the same step, as
  // a network redirector's rename does: at every moment one of the two files
  // stands under the name. The door uses it to rewrite shared files whole.
  uint16_t RenameReplacing(std::string_view from, std::string_view to);
  DosResult<uint8_t> GetAttributes(std::string_view path);
  uint16_t SetAttributes(std::string_view path, uint8_t attributes);
  uint16_t MakeDirectory(std::string_view path);
  uint16_t RemoveDirectory(std::string_view path);

  // Error 3 when the directory is missing, 18 when nothing matches. A pattern
  // without wildcards also finds a file by its long host name.
  uint16_t FindFirst(std::string_view pattern, uint8_t attributes, FindData& data);
  uint16_t FindNext(FindData& data);

  char CurrentDrive() const;
  uint16_t SetCurrentDrive(char letter);
  // Without drive and leading backslash, as DOS gives it ("SF\NODE1").
  DosResult<std::string> CurrentDirectory(char letter = 0) const;
  uint16_t ChangeDirectory(std::string_view path);
  // The fully qualified DOS name of a path ("C:\SF\NODE1\SFDOORS.DAT").
  DosResult<std::string> FullPath(std::string_view path) const;

  DosResult<uint64_t> FreeSpace(char letter) const;
  DosResult<DriveClass> ClassOfDrive(char letter) const;

  // Character devices, found by name in every directory. The device must
  // outlive its registration; handles still open on it are closed with it.
  void AddDevice(CharacterDevice& device);
  void RemoveDevice(CharacterDevice& device);
  // Makes a standard handle (0 input, 1 output, 2 error, 3 aux, 4 printer) name a device.
  void AttachStandardHandle(Handle handle, CharacterDevice& device);
  // IOCTL 4400h (the device word), 4407h (ready for output), 440Ah (remote).
  DosResult<uint16_t> DeviceInformation(Handle handle);
  DosResult<bool> OutputReady(Handle handle);
  DosResult<bool> IsRemote(Handle handle);

  // The host path a DOS path names (for EXEC and the few places that must
  // hand a path to a host program); error when the path cannot be mapped.
  DosResult<std::string> HostPath(std::string_view path) const;
  // The DOS path under which a host path is seen, if a drive maps it.
  DosResult<std::string> DosPathOf(std::string_view hostPath) const;

  // Reads ahead, for the time the program waits, the index of names that a
  // look-up in the directory would read and keep: one call does a bounded
  // slice of it (`slice` units of DirectoryIndex::Builder, each step of one
  // name) and says whether more of that directory remains. Calls for one
  // directory go on where the last left off; a directory already indexed
  // costs one look at its status. A path that names no directory, or one
  // that cannot be read, is left for the look-up to report. The slice keeps
  // a pass near a millisecond, so that a key that comes meanwhile is not
  // held up noticeably; the number of passes hardly changes the whole.
  static constexpr size_t kIndexAheadSlice = 1024;
  bool IndexAhead(std::string_view dosDirectory, size_t slice = kIndexAheadSlice);

  struct Impl;  // the implementation's own; declared here for its helper functions

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc::dos
