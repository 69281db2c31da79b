#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace sim {

// The BIOS timer's rate, about 18.2 ticks a second; every test turns seconds
// into ticks and back through these, so none carries its own rounding of it.
inline constexpr double kTicksPerSecond = pc::kTicksPerDay / 86400.0;

// Whole timer ticks in the given time, rounded to the nearest.
inline uint64_t TicksIn(double seconds) {
  return static_cast<uint64_t>(seconds * kTicksPerSecond + 0.5);
}
inline double SecondsIn(uint64_t ticks) {
  return static_cast<double>(ticks) / kTicksPerSecond;
}

}  // namespace sim
