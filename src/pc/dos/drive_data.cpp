/*
 * Answers questions about a drive's space, media and parameter block, after turning the letter
 * into upper case and checking with FileSystem that it is mapped. Free space comes from a figure
 * set beforehand or else from statvfs. A hard disk's parameter block is derived from that same
 * answer, while a diskette's is made of constants.
 */
#include "pc/dos/drive_data.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <string>

#include "pc/dos/ascii_case.h"

namespace pc::dos {
namespace {

constexpr uint16_t kSectorBytes = 512;
constexpr uint16_t kHardDiskSectorsPerCluster = 64;  // 32 KB clusters, as on a 2 GB FAT16 disk
constexpr uint64_t kMostClusters = 0xFFFF;
constexpr uint8_t kHardDiskMedia = 0xF8;
constexpr uint8_t kDisketteMedia = 0xF0;
constexpr uint16_t kDisketteHighestCluster = 2848;
constexpr uint16_t kDisketteSectorsPerFat = 9;

// Rounds down to whole clusters and caps the count before narrowing, which would otherwise wrap: 3
// GB in 32 KB clusters is 98,304, given as 65,535.
uint16_t Clusters(uint64_t bytes, uint64_t clusterBytes) {
  return static_cast<uint16_t>(std::min(bytes / clusterBytes, kMostClusters));
}

}  // namespace

char DriveData::Letter(char letter) const {
  if (letter == 0) return files_.CurrentDrive();
  return AsciiUpper(letter);
}

DosResult<DiskFreeSpace> DriveData::FreeSpace(char letter) const {
  letter = Letter(letter);
  auto root = files_.HostPath(std::string(1, letter) + ":\\");
  if (!root.ok()) return {kInvalidDrive, {}};
  auto classOf = files_.ClassOfDrive(letter);
  if (!classOf.ok()) return {kInvalidDrive, {}};
  DiskFreeSpace space;
  space.bytesPerSector = kSectorBytes;
  // One sector per cluster keeps a small figure close to what was set: 1,000,000 bytes become
  // 1,953 clusters, or 999,936 bytes. The total is fixed at the largest count.
  if (auto figure = freeBytes_.find(letter); figure != freeBytes_.end()) {
    space.sectorsPerCluster = 1;
    space.freeClusters = Clusters(figure->second, kSectorBytes);
    space.totalClusters = static_cast<uint16_t>(kMostClusters);
    return {kOk, space};
  }
  struct statvfs info;
  if (statvfs(root.value.c_str(), &info) != 0) return {kInvalidDrive, {}};
  uint64_t freeBytes = uint64_t{info.f_bavail} * info.f_frsize;
  uint64_t totalBytes = uint64_t{info.f_blocks} * info.f_frsize;
  space.sectorsPerCluster = kHardDiskSectorsPerCluster;
  uint64_t clusterBytes = uint64_t{kHardDiskSectorsPerCluster} * kSectorBytes;
  space.freeClusters = Clusters(freeBytes, clusterBytes);
  space.totalClusters = Clusters(totalBytes, clusterBytes);
  return {kOk, space};
}

DosResult<uint8_t> DriveData::MediaDescriptor(char letter) const {
  auto classOf = files_.ClassOfDrive(Letter(letter));
  if (!classOf.ok()) return {kInvalidDrive, 0};
  return {kOk, classOf.value == DriveClass::kFloppy ? kDisketteMedia : kHardDiskMedia};
}

DosResult<DriveParameterBlock> DriveData::ParameterBlock(char letter) const {
  letter = Letter(letter);
  auto classOf = files_.ClassOfDrive(letter);
  if (!classOf.ok()) return {kInvalidDrive, {}};
  DriveParameterBlock block;
  block.drive = static_cast<uint8_t>(letter - 'A');
  if (classOf.value == DriveClass::kFloppy) {
    block.mediaDescriptor = kDisketteMedia;
    block.sectorsPerFat = kDisketteSectorsPerFat;
    block.highestCluster = kDisketteHighestCluster;
    return {kOk, block};
  }
  auto space = FreeSpace(letter);
  block.mediaDescriptor = kHardDiskMedia;
  // Cluster numbers start at 2, so the highest is the count plus one: 1,000 clusters end at 1,001.
  // The cap also keeps 65,535 + 1 from wrapping to 0, and it stands in when FreeSpace fails, so
  // that failure does not fail this call. At the cap of 65,526 the table takes 256 sectors.
  block.highestCluster = static_cast<uint16_t>(
      std::min<uint32_t>(space.ok() ? space.value.totalClusters + 1u : 0xFFF6u, 0xFFF6u));
  // Two bytes a cluster in a FAT16 table of 512-byte sectors.
  block.sectorsPerFat = static_cast<uint16_t>((uint32_t{block.highestCluster} + 1) * 2 / 512 + 1);
  return {kOk, block};
}

}  // namespace pc::dos
