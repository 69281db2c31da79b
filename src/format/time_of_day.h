#pragma once

#include <cstdint>

#include "pc/clock_interface.h"

namespace format {

using pc::kSecondsPerDay;
// Seconds since midnight, 0 to 86399.
inline constexpr int32_t NoTime = -1;

struct ClockTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  bool operator==(const ClockTime&) const = default;
};

// ((hours mod 24) * 3600 + minutes * 60 + seconds) mod 86400.
int32_t SecondsOfDay(uint8_t hours, uint8_t minutes, uint8_t seconds);
// All 0 for NoTime (and for any value outside a day).
ClockTime SplitSeconds(int32_t time);
// SecondsOfDay of the DOS clock.
int32_t NowSeconds(const pc::Clock& clock);

}  // namespace format
