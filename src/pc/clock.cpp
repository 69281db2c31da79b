/*
 * Converts between a time of day and a count of ticks, kTicksPerDay to the day, and builds two
 * clocks on that. The host clock asks the system for the time on each reading and turns it into
 * ticks or DOS fields. The virtual clock holds a date and a tick count that change only when it is
 * set or advanced, and carries ticks past midnight into the date.
 */
#include "pc/clock.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace pc {
namespace {

constexpr uint64_t kCentisecondsPerDay = 8640000;

uint64_t MicrosecondsSinceMidnight(const HostNow& now) {
  uint64_t seconds = now.local.tm_hour * 3600u + now.local.tm_min * 60u + now.local.tm_sec;
  return seconds * 1000000u + now.microseconds;
}

// Rounds down, so a tick counts from its first microsecond. The remainder covers a leap second:
// 23:59:60 is second 86400, a whole day, and gives tick 0.
uint32_t TicksFromMicroseconds(uint64_t us) {
  uint64_t ticks = us * kTicksPerDay / 86400000000ull;
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

}  // namespace

uint32_t TicksFromTime(const DosTime& time) {
  uint64_t centiseconds =
      ((time.hours * 60ull + time.minutes) * 60ull + time.seconds) * 100ull + time.hundredths;
  // Round up so that TimeFromTicks(TicksFromTime(t)) is never earlier than t,
  // but never onto the next day's first tick: the date has not moved yet.
  uint64_t ticks = (centiseconds * kTicksPerDay + kCentisecondsPerDay - 1) / kCentisecondsPerDay;
  return static_cast<uint32_t>(std::min<uint64_t>(ticks, kTicksPerDay - 1));
}

DosTime TimeFromTicks(uint32_t ticks) {
  uint64_t centiseconds = uint64_t{ticks % kTicksPerDay} * kCentisecondsPerDay / kTicksPerDay;
  DosTime time;
  time.hundredths = static_cast<uint8_t>(centiseconds % 100);
  uint64_t seconds = centiseconds / 100;
  time.seconds = static_cast<uint8_t>(seconds % 60);
  time.minutes = static_cast<uint8_t>(seconds / 60 % 60);
  time.hours = static_cast<uint8_t>(seconds / 3600);
  return time;
}

// The door reads the clock for every line it sends; the local time of a
// second is worked out once.
HostNow HostClock::ReadHostNow() const {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  // Only the broken-down time is cached; the microseconds come fresh from each call.
  if (tv.tv_sec != cachedSecond_) {
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &cachedLocal_);
    cachedSecond_ = tv.tv_sec;
  }
  return {cachedLocal_, tv.tv_usec};
}

uint32_t HostClock::Ticks() const {
  return TicksFromMicroseconds(MicrosecondsSinceMidnight(ReadHostNow()));
}

DosDate HostClock::Date() const {
  HostNow now = ReadHostNow();
  DosDate date;
  date.day = static_cast<uint8_t>(now.local.tm_mday);
  date.month = static_cast<uint8_t>(now.local.tm_mon + 1);
  date.year = static_cast<uint16_t>(now.local.tm_year + 1900);
  date.weekday = static_cast<uint8_t>(now.local.tm_wday);
  return date;
}

DosTime HostClock::Time() const {
  HostNow now = ReadHostNow();
  DosTime time;
  time.hours = static_cast<uint8_t>(now.local.tm_hour);
  time.minutes = static_cast<uint8_t>(now.local.tm_min);
  // tm_sec may be 60 in a leap second, while a DOS time ends at 59.
  time.seconds = static_cast<uint8_t>(std::min(now.local.tm_sec, 59));
  time.hundredths = static_cast<uint8_t>(now.microseconds / 10000);
  return time;
}

int HostClock::MillisecondsToNextTick() const {
  uint64_t us = MicrosecondsSinceMidnight(ReadHostNow());
  uint64_t tick = us * kTicksPerDay / 86400000000ull;
  // The first whole microsecond of the next tick, rounded up because Ticks rounds down: a
  // microsecond earlier the counter would still show the old tick.
  uint64_t nextUs = ((tick + 1) * 86400000000ull + kTicksPerDay - 1) / kTicksPerDay;
  uint64_t waitUs = nextUs > us ? nextUs - us : 0;
  // Rounded up, so that a sleep of this length does not end before the tick: 1 microsecond gives 1
  // millisecond.
  return static_cast<int>((waitUs + 999) / 1000);
}

VirtualClock::VirtualClock(const DosDate& date, const DosTime& time) {
  Set(date, time);
}

void VirtualClock::Set(const DosDate& date, const DosTime& time) {
  date_ = date;
  // The caller's weekday is ignored; NextDay steps on from this one.
  date_.weekday = WeekdayOf(date.day, date.month, date.year);
  ticks_ = TicksFromTime(time);
}

void VirtualClock::AdvanceTicks(uint64_t ticks) {
  uint64_t total = ticks_ + ticks;
  // One day at a time, so that the date moves once for each midnight passed.
  while (total >= kTicksPerDay) {
    total -= kTicksPerDay;
    NextDay();
  }
  ticks_ = static_cast<uint32_t>(total);
}

void VirtualClock::AdvanceSeconds(double seconds) {
  AdvanceTicks(static_cast<uint64_t>(std::llround(seconds * kTicksPerSecond)));
}

void VirtualClock::NextDay() {
  // From 31 December, day 32 becomes 1, month 13 becomes 1 and the year goes up.
  if (++date_.day > MonthLength(date_.month, date_.year)) {
    date_.day = 1;
    if (++date_.month > 12) {
      date_.month = 1;
      ++date_.year;
    }
  }
  date_.weekday = static_cast<uint8_t>((date_.weekday + 1) % 7);
}

}  // namespace pc
