/*
 * Checks how the caller's remaining time is changed, counted down and shown. The helpers read and
 * set the door's timer against the machine's current ticks, so simulated time must be moved on for
 * the remaining seconds to fall. StartDoor has to come first, as it sets up the state the tests
 * then work on.
 */
#include <gtest/gtest.h>

#include "door_fixture.h"
#include "run/clock_time_text.h"
#include "scripted_console.h"

namespace run {
namespace {

using testing::DoorFixture;

uint32_t Now(Door& door) {
  return door.machine().clock().Ticks();
}

int32_t SecondsLeft(Door& door) {
  return door.state().TimeLeftTimer.RemainingSeconds(Now(door));
}

void SetSecondsLeft(Door& door, int32_t seconds) {
  door.state().TimeLeftTimer.StartSeconds(Now(door), seconds);
}

TEST(TimeGuard, TakeTimeAndGiveFiveMinutes) {
  const struct {
    const char* keys;
    // Above 300 seconds TakeTime takes 300, above 60 it takes 60, and 60 or less is left alone.
    // F6F6 shows both steps: 420 - 300 = 120, then 120 - 60 = 60.
    int32_t before;
    int32_t after;
  } cases[] = {
      {"F6", 240, 180}, {"F6", 50, 50},    {"F6", 300, 240}, {"F6", 301, 1},     {"F6", 61, 1},
      {"F6", 60, 60},   {"F6F6", 420, 60}, {"F7", 0, 300},   {"F7", 1000, 1300},
  };
  DoorFixture bbs;
  bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    for (const auto& test : cases) {
      SCOPED_TRACE(::testing::Message() << test.keys << " with " << test.before);
      SetSecondsLeft(door, test.before);
      // Key names are two characters long, hence the step of two; the digit selects the call.
      for (const char* key = test.keys; *key; key += 2) {
        if (key[1] == '6') door.TakeTime();
        if (key[1] == '7') door.GiveFiveMinutes();
      }
      EXPECT_EQ(SecondsLeft(door), test.after);
    }
  });
}

TEST(TimeGuard, TheCallersTimeRunsOnAcrossMidnight) {
  sim::SimOptions options;
  options.time = {23, 59, 50, 0};
  mkbbs::BbsOptions bbsOptions;
  bbsOptions.caller.minutesLeft = 1;
  DoorFixture bbs(bbsOptions, options);
  bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    EXPECT_EQ(door.MinutesLeft(), 1u);
    bbs.sim().RunFor(30);  // 00:00:20
    EXPECT_EQ(door.machine().clock().Time().hours, 0);
    EXPECT_FALSE(door.TimeIsUp());
    EXPECT_NEAR(SecondsLeft(door), 30, 1);
    // Thirty seconds are left, but minutes are counted whole, so this is 0 although TimeIsUp is
    // still false.
    EXPECT_EQ(door.MinutesLeft(), 0u);
    bbs.sim().RunFor(31);
    EXPECT_TRUE(door.TimeIsUp());
    EXPECT_EQ(SecondsLeft(door), 0);
  });
}

// Hour 0 is shown as 12 am, 12 as 12 pm, and 15 as 3 pm.
TEST(ClockTimeText, TwelveHourClockWithoutALeadingBlank) {
  const struct {
    pc::DosTime time;
    const char* text;
  } cases[] = {
      {{15, 5, 9, 0}, "3:05:09 pm"},    {{10, 0, 0, 0}, "10:00:00 am"},
      {{0, 30, 0, 0}, "12:30:00 am"},   {{12, 0, 0, 0}, "12:00:00 pm"},
      {{23, 59, 58, 0}, "11:59:58 pm"},
  };
  for (const auto& test : cases) {
    pc::VirtualClock clock({1, 1, 2026, 4}, test.time);
    EXPECT_EQ(ClockTimeText(clock), test.text);
  }
}

}  // namespace
}  // namespace run
