#pragma once

#include <cstdint>

#include "pc/tick_count.h"

namespace format {

// A timer on the BIOS tick counter (1,573,040 ticks a day, back to 0 at
// midnight). It survives one passage of midnight; lengths are cut to a day.
// `now` is always the tick counter at the moment of the call.
class CountdownTimer {
 public:
  // seconds * 1675 div 92, and (ticks + 9) * 92 div 1675, in 32-bit arithmetic.
  static int32_t SecondsToTicks(int32_t seconds);
  static int32_t TicksToSeconds(int32_t ticks);

  void StartTicks(uint32_t now, int32_t lengthTicks);
  void StartSeconds(uint32_t now, int32_t lengthSeconds);

  bool Expired(uint32_t now) const;
  int32_t RemainingTicks(uint32_t now) const;  // never below 0
  int32_t RemainingSeconds(uint32_t now) const;
  int32_t ElapsedTicks(uint32_t now) const;
  int32_t ElapsedSeconds(uint32_t now) const;

  uint32_t start() const { return start_; }
  uint32_t expiry() const { return expiry_; }

 private:
  uint32_t start_ = 0;
  uint32_t expiry_ = 0;
};

}  // namespace format
