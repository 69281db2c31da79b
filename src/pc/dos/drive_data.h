#pragma once

#include <cstdint>
#include <map>

#include "pc/dos/dos_error.h"
#include "pc/dos/file_system.h"

namespace pc::dos {

// INT 21h 36h: the drive's free space as DOS counts it (at most 65,535
// clusters of each kind, so at most 2 GB show on a large host disk).
struct DiskFreeSpace {
  uint16_t sectorsPerCluster = 0;
  uint16_t bytesPerSector = 0;
  uint16_t freeClusters = 0;
  uint16_t totalClusters = 0;
  uint64_t FreeBytes() const { return uint64_t{freeClusters} * sectorsPerCluster * bytesPerSector; }
};

// INT 21h 32h: the fields of the drive parameter block a program reads.
struct DriveParameterBlock {
  uint8_t drive = 0;  // 0 = A: (another drive's for a substituted one)
  uint16_t bytesPerSector = 512;
  uint8_t mediaDescriptor = 0;
  uint8_t fatCount = 2;
  uint16_t sectorsPerFat = 0;
  uint16_t highestCluster = 0;
};

// The drive data of the machine file's drives: a fixed drive is a hard disk
// (media F8h) showing the host file system's figures; a floppy drive is a
// 1.44 MB diskette (media F0h, 2,848 clusters).
class DriveData {
 public:
  explicit DriveData(const FileSystem& files) : files_(files) {}

  // Letter 0: the current drive. Error 15 for a drive that is not mapped.
  DosResult<DiskFreeSpace> FreeSpace(char letter) const;
  DosResult<uint8_t> MediaDescriptor(char letter) const;             // 1Ch
  DosResult<DriveParameterBlock> ParameterBlock(char letter) const;  // 32h

  // Stands in for the host's figure of a drive's free space (tests, where the
  // host's own cannot be chosen): shown as 512-byte clusters.
  void SetFreeBytes(char letter, uint64_t bytes) { freeBytes_[Letter(letter)] = bytes; }

 private:
  char Letter(char letter) const;
  const FileSystem& files_;
  std::map<char, uint64_t> freeBytes_;
};

}  // namespace pc::dos
