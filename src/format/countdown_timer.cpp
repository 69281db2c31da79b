/*
 * Measures a length of time from a start tick to an expiry tick, both set by StartTicks. The
 * expiry is not wrapped at midnight and may lie beyond the day's last tick; a `now` below the
 * start therefore means that midnight has passed, and a day's ticks are added to make up for it.
 */
#include "format/countdown_timer.h"

#include <algorithm>

namespace format {
namespace {

using pc::kTicksPerDay;

int64_t DayLimited(int64_t ticks) {
  return std::clamp<int64_t>(ticks, 0, kTicksPerDay);
}

// 1675 ticks every 92 seconds, in arithmetic wide enough for any int32 length.
int64_t TicksOfSeconds(int32_t seconds) {
  return int64_t{seconds} * 1675 / 92;
}

}  // namespace

int32_t CountdownTimer::SecondsToTicks(int32_t seconds) {
  return static_cast<int32_t>(TicksOfSeconds(seconds));
}

int32_t CountdownTimer::TicksToSeconds(int32_t ticks) {
  // The 9 makes up for the ticks cut off in SecondsToTicks: 1 second is 18 ticks, and 18 * 92 div
  // 1675 would be 0, while 27 * 92 div 1675 is 1.
  return static_cast<int32_t>((static_cast<int64_t>(ticks) + 9) * 92 / 1675);
}

void CountdownTimer::StartTicks(uint32_t now, int32_t lengthTicks) {
  start_ = now;
  expiry_ = now + static_cast<uint32_t>(DayLimited(lengthTicks));
}

void CountdownTimer::StartSeconds(uint32_t now, int32_t lengthSeconds) {
  // Cut to a day before the narrowing, so a long length does not wrap.
  StartTicks(now, static_cast<int32_t>(DayLimited(TicksOfSeconds(lengthSeconds))));
}

// The timer still runs on the expiry tick itself. Started at 1,573,000 for 100 ticks, it expires
// at 1,573,100: after midnight tick 60 is not yet past that, tick 61 is.
bool CountdownTimer::Expired(uint32_t now) const {
  if (now >= start_) return now > expiry_;
  return int64_t{now} + kTicksPerDay > int64_t{expiry_};
}

int32_t CountdownTimer::RemainingTicks(uint32_t now) const {
  int64_t remaining = int64_t{expiry_} - now;
  if (now < start_) remaining -= kTicksPerDay;
  return static_cast<int32_t>(std::max<int64_t>(remaining, 0));
}

int32_t CountdownTimer::RemainingSeconds(uint32_t now) const {
  return TicksToSeconds(RemainingTicks(now));
}

int32_t CountdownTimer::ElapsedTicks(uint32_t now) const {
  return static_cast<int32_t>(pc::TicksSince(start_, now));
}

int32_t CountdownTimer::ElapsedSeconds(uint32_t now) const {
  return TicksToSeconds(ElapsedTicks(now));
}

}  // namespace format
