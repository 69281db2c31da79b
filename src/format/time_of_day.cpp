/*
 * Turns clock times into seconds of the day and back.
 */
#include "format/time_of_day.h"

namespace format {

int32_t SecondsOfDay(uint8_t hours, uint8_t minutes, uint8_t seconds) {
  // The last remainder wraps minutes and seconds that run past the day: 23:59:60 adds up to 86400
  // and gives 0.
  return ((hours % 24) * 3600 + minutes * 60 + seconds) % kSecondsPerDay;
}

ClockTime SplitSeconds(int32_t time) {
  if (time < 0 || time >= kSecondsPerDay) return {};
  return {time / 3600, time / 60 % 60, time % 60};
}

int32_t NowSeconds(const pc::Clock& clock) {
  pc::DosTime now = clock.Time();
  return SecondsOfDay(now.hours, now.minutes, now.seconds);
}

}  // namespace format
