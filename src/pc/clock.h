#pragma once

#include <cstdint>
#include <ctime>

#include "pc/clock_interface.h"

namespace pc {

// Ticks since midnight for a time of day, and back.
uint32_t TicksFromTime(const DosTime& time);
DosTime TimeFromTicks(uint32_t ticks);

// The host's local time of day, to the microsecond.
struct HostNow {
  std::tm local{};
  long microseconds = 0;
};

class HostClock final : public Clock {
 public:
  bool IsVirtual() const override { return false; }
  uint32_t Ticks() const override;
  DosDate Date() const override;
  DosTime Time() const override;
  int MillisecondsToNextTick() const override;

 private:
  HostNow ReadHostNow() const;
  mutable time_t cachedSecond_ = -1;
  mutable std::tm cachedLocal_{};
};

// Moves only when told to: by Machine::Idle (one tick a pass) or by a test.
class VirtualClock final : public Clock {
 public:
  VirtualClock(const DosDate& date, const DosTime& time);

  bool IsVirtual() const override { return true; }
  uint32_t Ticks() const override { return ticks_; }
  DosDate Date() const override { return date_; }
  DosTime Time() const override { return TimeFromTicks(ticks_); }
  int MillisecondsToNextTick() const override { return 0; }

  void AdvanceTicks(uint64_t ticks);
  void AdvanceSeconds(double seconds);
  void Set(const DosDate& date, const DosTime& time);

 private:
  void NextDay();

  DosDate date_;
  uint32_t ticks_ = 0;
};

}  // namespace pc
