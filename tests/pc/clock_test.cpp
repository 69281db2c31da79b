#include "pc/clock.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(TickCounter, TimeOfDayMapsOntoTheDayOfTicks) {
  struct Case {
    DosTime time;
    uint32_t ticks;
  } cases[] = {
      {{0, 0, 0, 0}, 0},
      {{0, 0, 10, 0}, 183},     // 10 s = 182.06 ticks, rounded up
      {{12, 0, 0, 0}, 786520},  // half a day
      // The day's last hundredth stays on its last tick: tick 0 belongs to
      // the next day, whose date the clock has not reached yet.
      {{23, 59, 59, 99}, kTicksPerDay - 1},
      {{23, 59, 59, 95}, kTicksPerDay - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksFromTime(c.time), c.ticks)
        << int(c.time.hours) << ":" << int(c.time.minutes) << ":" << int(c.time.seconds);
  }
  for (uint32_t ticks : {0u, 1u, 182u, 786520u, kTicksPerDay - 1}) {
    DosTime time = TimeFromTicks(ticks);
    EXPECT_LE(TicksFromTime(time), ticks) << ticks;
    EXPECT_LT(time.hours, 24);
  }
}

TEST(VirtualClock, StandsStillUntilMovedAndWrapsAtMidnight) {
  VirtualClock clock({18, 12, 2026, 0}, {23, 59, 50, 0});
  EXPECT_EQ(clock.Date().weekday, 5);  // a Friday
  uint32_t before = clock.Ticks();
  EXPECT_EQ(clock.Ticks(), before);

  clock.AdvanceSeconds(30);
  EXPECT_LT(clock.Ticks(), before);  // past midnight
  DosTime time = clock.Time();
  EXPECT_EQ(time.hours, 0);
  EXPECT_EQ(time.minutes, 0);
  EXPECT_EQ(time.seconds, 19);  // 30 s rounded to whole ticks lands just short of :20
  EXPECT_EQ(clock.Date().day, 19);
  EXPECT_EQ(clock.Date().weekday, 6);
}

TEST(VirtualClock, TheLastHundredthOfADayIsStillThatDay) {
  VirtualClock clock({18, 12, 2026, 0}, {23, 59, 59, 99});
  EXPECT_EQ(clock.Ticks(), kTicksPerDay - 1);
  EXPECT_EQ(clock.Time().hours, 23);
  clock.AdvanceTicks(1);
  EXPECT_EQ(clock.Ticks(), 0u);
  EXPECT_EQ(clock.Date().day, 19);
}

TEST(VirtualClock, CarriesDaysIntoMonthsAndYears) {
  VirtualClock clock({31, 12, 2026, 0}, {23, 0, 0, 0});
  clock.AdvanceTicks(kTicksPerDay);
  EXPECT_EQ(clock.Date().day, 1);
  EXPECT_EQ(clock.Date().month, 1);
  EXPECT_EQ(clock.Date().year, 2027);

  VirtualClock leap({28, 2, 2028, 0}, {12, 0, 0, 0});
  leap.AdvanceTicks(kTicksPerDay);
  EXPECT_EQ(leap.Date().day, 29);
  leap.AdvanceTicks(kTicksPerDay);
  EXPECT_EQ(leap.Date().month, 3);
}

TEST(HostClock, AgreesWithItselfAcrossCalls) {
  HostClock clock;
  uint32_t ticks = clock.Ticks();
  EXPECT_LT(ticks, kTicksPerDay);
  int wait = clock.MillisecondsToNextTick();
  EXPECT_GE(wait, 0);
  EXPECT_LE(wait, 56);
}

}  // namespace
}  // namespace pc
