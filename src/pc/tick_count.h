#pragma once

#include <cstdint>

namespace pc {

// The BIOS time-of-day counter runs at 1193180/65536 Hz and starts again at
// midnight: 1,573,040 ticks make one day, about 18.2 a second.
inline constexpr uint32_t kTicksPerDay = 1573040;
inline constexpr int32_t kSecondsPerDay = 86400;
inline constexpr double kTicksPerSecond = double{kTicksPerDay} / kSecondsPerDay;

// The ticks from `start` to `now` on the counter, right across one midnight at most.
constexpr uint32_t TicksSince(uint32_t start, uint32_t now) {
  return now >= start ? now - start : now + kTicksPerDay - start;
}

// Whole ticks that last at least `milliseconds`.
constexpr uint64_t TicksIn(uint32_t milliseconds) {
  constexpr uint64_t kMillisecondsPerDay = uint64_t{kSecondsPerDay} * 1000;
  return (uint64_t{milliseconds} * kTicksPerDay + kMillisecondsPerDay - 1) / kMillisecondsPerDay;
}

}  // namespace pc
