#pragma once

#include <cstdint>

#include "pc/tick_count.h"

namespace sim {

// Every test turns seconds into ticks and back through these, at the BIOS
// timer's own rate, so none carries its own rounding of it.
using pc::kTicksPerSecond;

// Whole timer ticks in the given time, rounded to the nearest.
inline uint64_t TicksIn(double seconds) {
  return static_cast<uint64_t>(seconds * kTicksPerSecond + 0.5);
}
inline double SecondsIn(uint64_t ticks) {
  return static_cast<double>(ticks) / kTicksPerSecond;
}

}  // namespace sim
