/*
 * Checks how the door finds the next timed event and turns it into a countdown. A table test calls
 * SecondsUntilNextEvent directly with times in seconds since midnight. The fixture tests build a
 * BBS directory on a simulated machine set to Friday 23:00, run LoadEventSchedule on it, then look
 * at the pending flag, the countdown and the caller log. A failed load gives an abort reason and
 * leaves nothing pending.
 */
#include "bbs/event_schedule.h"

#include <gtest/gtest.h>

#include "bbs_fixture.h"

namespace bbs {
namespace {

// Weekdays count from Sunday as 0; a record's day of 7 means every day.
constexpr uint8_t kFriday = 5, kSaturday = 6;

TEST(SecondsUntilNextEvent, LooksAtTodayAndTomorrowOnly) {
  const int32_t elevenPm = 23 * 3600;
  struct Case {
    const char* what;
    std::vector<EventRecord> events;
    int32_t now;
    uint8_t today;
    int32_t seconds;
  };
  // A result of 0 means no event. At 23:00 (82800) an event at 02:00 tomorrow is 86400 - 82800 +
  // 7200 = 10800 seconds away. Fractions are dropped: 84600.9 - 82800 gives 1800. Records of kind
  // 0 or 3 do not count, nor do times below 0 or from 86400 up.
  const Case cases[] = {
      {"tomorrow's Saturday event", {{2, 2 * 3600, kSaturday}}, elevenPm, kFriday, 3 * 3600},
      {"Friday's event has passed", {{2, 2 * 3600, kFriday}}, elevenPm, kFriday, 0},
      {"every day", {{2, 2 * 3600, 7}}, elevenPm, kFriday, 3 * 3600},
      {"Saturday's tomorrow is Sunday", {{2, 3600, 0}}, elevenPm, kSaturday, 2 * 3600},
      {"later today", {{2, 23.5 * 3600 + 0.9, kFriday}}, elevenPm, kFriday, 1800},
      {"not today", {{2, 23.5 * 3600, kSaturday}}, elevenPm, kFriday, 0},
      {"the nearer of two",
       {{2, 12 * 3600 + 5400, 7}, {2, 12 * 3600 + 1800, 7}},
       12 * 3600,
       kFriday,
       1800},
      {"other kinds", {{0, 12 * 3600 + 60, 7}, {3, 12 * 3600 + 60, 7}}, 12 * 3600, kFriday, 0},
      {"an event this second is none and hides nothing",
       {{2, 12 * 3600 + 600, 7}, {2, 12 * 3600, 7}},
       12 * 3600,
       kFriday,
       600},
      {"damaged times", {{2, -5, 7}, {2, 1e12, 7}, {2, 86400, 7}}, 3600, kFriday, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsUntilNextEvent(c.events, c.now, c.today), c.seconds) << c.what;
  }
}

class EventScheduleTest : public ::testing::Test {
 protected:
  // Friday 23:00.
  static sim::SimOptions Friday() {
    sim::SimOptions options;
    options.date = {18, 12, 2026, 5};
    options.time = {23, 0, 0, 0};
    return options;
  }
  // Must stay declared before access and log, which are built from its machine.
  sim::SimMachine sim{Friday()};
  SharedAccess access{sim.machine()};
  DoorLog log{sim.machine()};
  EventSchedule schedule;
};

TEST_F(EventScheduleTest, StartsTheCountdownAndLogsTheEventTime) {
  mkbbs::BbsOptions options;
  // From Friday 23:00 the 02:30 event is 3.5 hours away and the 23:30 one 24.5 hours, so the first
  // wins although both fall on Saturday.
  options.events = {{2, 2 * 3600 + 1800, kSaturday}, {2, 23 * 3600 + 1800, kSaturday}};
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  log.logFilePath = "C:\\SF\\CALLERS.TMP";
  log.DebugMode = true;
  ASSERT_EQ(LoadEventSchedule(access, tree.bbsDirectory, log, schedule), std::nullopt);
  EXPECT_TRUE(schedule.eventPending);
  uint32_t now = sim.clock().Ticks();
  EXPECT_EQ(schedule.eventCountdown.RemainingSeconds(now), 3 * 3600 + 1800);
  EXPECT_EQ(sim.drive().Read("SF/CALLERS.TMP"), "        \xF8  Next OTEvent is  2:30 am\r\n");
  // The hour brings the clock to 00:00, so the countdown has to carry over the change of day:
  // 12600 - 3600 = 9000 seconds left.
  sim.RunFor(3600);  // across midnight
  EXPECT_EQ(schedule.eventCountdown.RemainingSeconds(sim.clock().Ticks()), 2 * 3600 + 1800);
}

TEST_F(EventScheduleTest, ABbsDirectoryWithoutItsBackslashStillNamesTheFile) {
  mkbbs::BbsOptions options;
  options.events = {{2, 2 * 3600 + 1800, kSaturday}};
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  std::string directory = tree.bbsDirectory.substr(0, tree.bbsDirectory.size() - 1);  // C:\SF
  ASSERT_EQ(LoadEventSchedule(access, directory, log, schedule), std::nullopt);
  EXPECT_TRUE(schedule.eventPending);
}

TEST_F(EventScheduleTest, NoTimedEventLeavesNothingPendingAndLogsNothing) {
  mkbbs::BbsOptions options;
  // Due every day at 01:00, two hours ahead, so only its kind keeps it from being pending.
  options.events = {{1, 3600, 7}};
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  log.logFilePath = "C:\\SF\\CALLERS.TMP";
  log.DebugMode = true;
  ASSERT_EQ(LoadEventSchedule(access, tree.bbsDirectory, log, schedule), std::nullopt);
  EXPECT_FALSE(schedule.eventPending);
  EXPECT_FALSE(std::filesystem::exists(sim.root() / "SF/CALLERS.TMP"));
}

TEST_F(EventScheduleTest, AShortOrMissingFileIsReasonFifteen) {
  mkbbs::BbsOptions options;
  options.eventRecords = 12;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  EXPECT_EQ(LoadEventSchedule(access, tree.bbsDirectory, log, schedule), term::kEventsUnreadable);
  // One byte short of 13 records of nine bytes.
  sim.drive().Write("SF/SFEVENTS.DAT", std::string(13 * 9 - 1, '\x02'));
  EXPECT_EQ(LoadEventSchedule(access, tree.bbsDirectory, log, schedule), term::kEventsUnreadable);
  EXPECT_EQ(LoadEventSchedule(access, "C:\\NONE\\", log, schedule), term::kEventsUnreadable);
  EXPECT_FALSE(schedule.eventPending);
}

}  // namespace
}  // namespace bbs
