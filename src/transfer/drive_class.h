#pragma once

#include <cstdint>

#include "pc/dos/drive_data.h"
#include "pc/machine.h"

namespace transfer {

// The class of a drive as the swap executor tells drives apart: 0 to 4 are
// diskette drives (where no swap file goes), 5 to 7 and 9 other media, 10 no
// drive at all.
inline constexpr int kNoDriveClass = 10;
inline constexpr int kSubstitutedDriveClass = 8;

// The rules over the media descriptor (1Ch) and the parameter block (32h),
// for a drive whose block is its own.
int ClassifyMedia(uint8_t mediaDescriptor, const pc::dos::DriveParameterBlock& block);

// The class of a drive letter on the machine; a substituted drive is
// classed by the drive its parameter block belongs to.
int DriveClassOf(pc::Machine& machine, char letter);

inline bool IsDisketteClass(int driveClass) {
  return driveClass >= 0 && driveClass <= 4;
}

}  // namespace transfer
