#pragma once

#include <cstdint>

#include "pc/dos/date_time.h"
#include "pc/tick_count.h"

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
// SecondsOfDay of a DOS time.
int32_t SecondsOfDay(const pc::DosTime& time);

}  // namespace format
