#pragma once

#include <cstdint>
#include <span>

#include "pc/machine.h"

namespace transfer {

// Moves the swapped stretch of the door's image to its target and back:
// 16 KB a mapped EMS page through physical page 0 of the frame, or 32 KB a
// DOS call to the swap file. The page map is saved and restored around each
// pass. False when a map, seek or transfer fails or comes up short.
bool CopyImageToEms(pc::Machine& machine, uint16_t handle, std::span<const uint8_t> image);
bool CopyImageFromEms(pc::Machine& machine, uint16_t handle, std::span<uint8_t> image);
// The written file is committed by closing a duplicate of its handle.
bool CopyImageToFile(pc::Machine& machine, uint16_t handle, std::span<const uint8_t> image);
bool CopyImageFromFile(pc::Machine& machine, uint16_t handle, std::span<uint8_t> image);

}  // namespace transfer
