/*
 * Checks a countdown timer that works in BIOS clock ticks, about 18.2 a second, counted from
 * midnight. Each query is given the current tick, so the tests need no clock and can jump to any
 * moment. The hard part is the count falling back to 0 at midnight while a timer runs.
 */
#include "format/countdown_timer.h"

#include <gtest/gtest.h>

namespace format {
namespace {

constexpr uint32_t kDay = pc::kTicksPerDay;

// Both directions round to the nearest whole: 9 ticks are 0.49 s and give 0, 10 ticks are 0.55 s
// and give 1. Cutting off instead would turn 182 ticks, 9.996 s, into 9.
TEST(CountdownTimerTest, Conversions) {
  EXPECT_EQ(CountdownTimer::SecondsToTicks(10), 182);
  EXPECT_EQ(CountdownTimer::SecondsToTicks(180), 3277);
  EXPECT_EQ(CountdownTimer::TicksToSeconds(182), 10);
  EXPECT_EQ(CountdownTimer::TicksToSeconds(0), 0);
  EXPECT_EQ(CountdownTimer::TicksToSeconds(9), 0);
  EXPECT_EQ(CountdownTimer::TicksToSeconds(10), 1);
  EXPECT_EQ(CountdownTimer::TicksToSeconds(static_cast<int32_t>(kDay)), 86400);
}

TEST(CountdownTimerTest, WithinOneDay) {
  CountdownTimer timer;
  timer.StartSeconds(1000, 10);
  EXPECT_EQ(timer.RemainingTicks(1000), 182);
  EXPECT_EQ(timer.RemainingSeconds(1000), 10);
  // The end tick, 1000 + 182, still belongs to the timer; it expires one tick later.
  EXPECT_FALSE(timer.Expired(1182));
  EXPECT_EQ(timer.RemainingTicks(1182), 0);
  EXPECT_TRUE(timer.Expired(1183));
  EXPECT_EQ(timer.RemainingTicks(5000), 0);
  EXPECT_EQ(timer.ElapsedTicks(1091), 91);
  EXPECT_EQ(timer.ElapsedSeconds(1091), 5);
}

TEST(CountdownTimerTest, LengthZeroExpiresAtTheNextTick) {
  CountdownTimer timer;
  timer.StartTicks(500, 0);
  EXPECT_FALSE(timer.Expired(500));
  EXPECT_TRUE(timer.Expired(501));
}

TEST(CountdownTimerTest, AcrossMidnight) {
  CountdownTimer timer;
  timer.StartTicks(kDay - 100, 300);  // expires 200 ticks after midnight
  EXPECT_EQ(timer.RemainingTicks(kDay - 1), 201);
  EXPECT_EQ(timer.RemainingTicks(0), 200);
  EXPECT_EQ(timer.ElapsedTicks(0), 100);
  EXPECT_EQ(timer.ElapsedTicks(150), 250);
  EXPECT_FALSE(timer.Expired(0));
  EXPECT_FALSE(timer.Expired(200));
  EXPECT_TRUE(timer.Expired(201));
  EXPECT_EQ(timer.RemainingTicks(201), 0);

  // Started before midnight, expiring before it too: once midnight has
  // passed the timer is over.
  timer.StartTicks(kDay - 100, 50);
  EXPECT_TRUE(timer.Expired(0));
  EXPECT_EQ(timer.RemainingTicks(0), 0);
}

TEST(CountdownTimerTest, LengthsAreCutToOneDay) {
  CountdownTimer timer;
  timer.StartSeconds(0, 200000);
  // 200000 seconds exceed the 86400 of a day, and a negative length counts as 0.
  EXPECT_EQ(timer.RemainingTicks(0), static_cast<int32_t>(kDay));
  timer.StartTicks(10, -5);
  EXPECT_EQ(timer.RemainingTicks(10), 0);
  EXPECT_FALSE(timer.Expired(10));
}

}  // namespace
}  // namespace format
