#pragma once

#include <cstdint>

#include "pc/dos/date_time.h"
#include "pc/tick_count.h"

namespace pc {

// One interface for the host's wall clock and a test's virtual clock: what
// the BIOS tick counter and the DOS date and time services read. Those who
// only read a clock see this, not the clocks behind it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual bool IsVirtual() const = 0;
  // The BIOS counter: 0 .. kTicksPerDay - 1.
  virtual uint32_t Ticks() const = 0;
  virtual DosDate Date() const = 0;
  virtual DosTime Time() const = 0;
  // Milliseconds of host time until the counter next changes (0 on a virtual clock).
  virtual int MillisecondsToNextTick() const = 0;
};

}  // namespace pc
