#pragma once

#include <cstdint>

namespace pc {

// The BIOS time-of-day counter runs at 1193180/65536 Hz and starts again at
// midnight: 1,573,040 ticks make one day.
inline constexpr uint32_t kTicksPerDay = 1573040;

struct DosDate {
  uint8_t day = 1;    // 1..31
  uint8_t month = 1;  // 1..12
  uint16_t year = 1980;
  uint8_t weekday = 2;  // 0 = Sunday
};

struct DosTime {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
};

// Ticks since midnight for a time of day, and back.
uint32_t TicksFromTime(const DosTime& time);
DosTime TimeFromTicks(uint32_t ticks);
uint8_t WeekdayOf(uint8_t day, uint8_t month, uint16_t year);

// One interface for the host's wall clock and a test's virtual clock.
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

class HostClock final : public Clock {
 public:
  bool IsVirtual() const override { return false; }
  uint32_t Ticks() const override;
  DosDate Date() const override;
  DosTime Time() const override;
  int MillisecondsToNextTick() const override;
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
