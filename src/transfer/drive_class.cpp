/*
 * Sorts a drive letter into a small numeric class from what DOS reports about the drive. ClassOf
 * reads the parameter block, follows a substituted letter to its owner, and gives the media
 * descriptor and the block to ClassifyMedia, which holds the rules.
 */
#include "transfer/drive_class.h"

namespace transfer {
namespace {

constexpr uint8_t kHardDiskMedia = 0xF8;
constexpr uint8_t kDoubleDensityMedia = 0xFD;
constexpr uint8_t kLowestDisketteMedia = 0xF9;
constexpr uint8_t kHighDensityMedia = 0xF0;
constexpr uint8_t kAskTheParameterBlock = 0xFF;

int ClassOf(pc::Machine& machine, char letter, bool followSubstitution) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return kNoDriveClass;
  auto block = machine.driveData().ParameterBlock(letter);
  if (!block.ok()) return kNoDriveClass;
  // The block counts drives from 0, so 2 is C. A letter other than the one asked for means a
  // substituted drive.
  char owner = static_cast<char>('A' + block.value.drive);
  if (owner != letter) {
    // Passing false limits the recursion to one step; an owner that points elsewhere again gets
    // class 8.
    return followSubstitution ? ClassOf(machine, owner, false) : kSubstitutedDriveClass;
  }
  auto media = machine.driveData().MediaDescriptor(letter);
  if (!media.ok()) return kNoDriveClass;
  uint8_t descriptor = media.value;
  // DOS 4 answers FFh from the first call; its parameter block knows better.
  if (machine.dosMajor() == 4 && descriptor == kAskTheParameterBlock) {
    descriptor = block.value.mediaDescriptor;
  }
  return ClassifyMedia(descriptor, block.value);
}

}  // namespace

int ClassifyMedia(uint8_t mediaDescriptor, const pc::dos::DriveParameterBlock& block) {
  // The order of the tests decides: a single FAT wins over the descriptor, so F8h with one FAT is
  // 7 and not 6.
  if (block.fatCount == 1) return 7;
  if (mediaDescriptor == kHardDiskMedia) return 6;
  if (mediaDescriptor == kDoubleDensityMedia && block.sectorsPerFat != 2) return 5;
  if (mediaDescriptor < kLowestDisketteMedia) {
    return mediaDescriptor == kHighDensityMedia && block.highestCluster == 2848 ? 3 : 9;
  }
  // Reached with F9h or above. FDh comes here only with 2 sectors per FAT; with a highest cluster
  // of 355 it gives 0.
  switch (block.highestCluster) {
    case 355:
      return 0;
    case 714:
    case 1423:
      return 1;
    case 2372:
      return 2;
    default:
      return 4;
  }
}

int DriveClassOf(pc::Machine& machine, char letter) {
  return ClassOf(machine, letter, true);
}

}  // namespace transfer
