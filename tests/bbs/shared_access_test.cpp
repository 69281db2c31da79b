/*
 * Checks how files shared with other nodes are opened and waited for: the choice of DOS open mode,
 * the time-out measured by the time of day, and the retry loop that uses it. Simulated machines
 * supply the DOS version and the clock, so the waits take simulated time.
 */
#include "bbs/shared_access.h"

#include <gtest/gtest.h>

#include "sim_machine.h"

namespace bbs {
namespace {

sim::SimOptions At(uint8_t hours, uint8_t minutes, uint8_t seconds) {
  sim::SimOptions options;
  options.time = {hours, minutes, seconds, 0};
  return options;
}

TEST(OpenModeFor, MapsEachSelectorByDosVersion) {
  struct Case {
    uint8_t selector;
    uint8_t dos3;
    uint8_t dos2;
  };
  // The high four bits hold the sharing mode, which DOS has known since version 3; for version 2
  // only the access bits remain, so 0x41 becomes 0x01.
  const Case cases[] = {
      {ReadDenyWrite, 0x20, 0x00}, {WriteDenyAll, 0x11, 0x01},  {ReadWrite, 0x02, 0x02},
      {ReadDenyNone, 0x40, 0x00},  {WriteDenyNone, 0x41, 0x01},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenModeFor(c.selector, 3, 0x02), c.dos3) << int{c.selector};
    EXPECT_EQ(OpenModeFor(c.selector, 6, 0x02), c.dos3) << int{c.selector};
    EXPECT_EQ(OpenModeFor(c.selector, 2, 0x02), c.dos2) << int{c.selector};
  }
  // An unknown selector gives back the mode passed in as the third argument.
  EXPECT_EQ(OpenModeFor(5, 6, 0x41), 0x41);
  EXPECT_EQ(OpenModeFor(255, 6, 0x20), 0x20);
}

TEST(SharedAccess, SelectShareModeFollowsTheMachinesDos) {
  sim::SimMachine dos6;
  SharedAccess modern(dos6.machine());
  EXPECT_EQ(modern.openMode(), 0x02);
  modern.SelectShareMode(ReadDenyNone);
  EXPECT_EQ(modern.openMode(), 0x40);
  modern.SelectShareMode(9);
  EXPECT_EQ(modern.openMode(), 0x40);

  sim::SimOptions dos2Options;
  dos2Options.machineFile = "[dos]\nversion = 2.11\n";
  sim::SimMachine dos2(dos2Options);
  SharedAccess old(dos2.machine());
  old.SelectShareMode(ReadDenyNone);
  EXPECT_EQ(old.openMode(), 0x00);
}

TEST(SharedAccess, TimedOutCountsWholeSecondsAcrossMidnight) {
  sim::SimMachine sim(At(23, 59, 55));
  SharedAccess access(sim.machine());
  double start = access.TimeOfDaySeconds();
  // 23:59:55 is second 86395; the tolerance covers one clock tick of about 0.055 seconds.
  EXPECT_NEAR(start, 86395, 0.06);
  sim.RunFor(9.5);
  // After 9.5 seconds only 9 whole ones count, so a limit of 9 is reached and one of 10 is not.
  EXPECT_FALSE(access.TimedOut(start, 10));
  EXPECT_TRUE(access.TimedOut(start, 9));
  sim.RunFor(0.6);  // now past midnight
  // The time of day is now about 5.1, below the start, so a day has to be added: 5.1 + 86400 -
  // 86395 = 10.1 seconds.
  EXPECT_LT(access.TimeOfDaySeconds(), start);
  EXPECT_TRUE(access.TimedOut(start, 10));
  EXPECT_TRUE(access.TimedOut(start, -1));
}

TEST(SharedAccess, LockedRetryPausesOnTheMachineClockAndGivesUpAfterTenSeconds) {
  sim::SimMachine sim(At(23, 59, 55));
  SharedAccess access(sim.machine());
  int tries = 0;
  uint16_t result = access.LockedRetry(kRecordReadPauseMs, [&] {
    ++tries;
    return uint16_t{pc::dos::kAccessDenied};
  });
  EXPECT_EQ(result, pc::dos::kAccessDenied);
  // 10 s in pauses of 625 ms, the last one before the limit is seen.
  EXPECT_EQ(tries, 16);
  pc::DosTime now = sim.clock().Time();
  EXPECT_EQ(now.hours, 0);
  EXPECT_EQ(now.minutes, 0);
  // Ten seconds after 23:59:55, which shows that the pauses moved the machine's clock and the
  // limit held across midnight.
  EXPECT_EQ(now.seconds, 5);

  tries = 0;
  result = access.LockedRetry(kAreaFileOpenPauseMs, [&] {
    // Denied twice and then granted, so the loop must stop at the third try.
    return ++tries < 3 ? uint16_t{pc::dos::kAccessDenied} : uint16_t{pc::dos::kOk};
  });
  EXPECT_EQ(result, pc::dos::kOk);
  EXPECT_EQ(tries, 3);

  tries = 0;
  result = access.LockedRetry(kAreaFileOpenPauseMs, [&] {
    ++tries;
    return uint16_t{pc::dos::kFileNotFound};
  });
  EXPECT_EQ(result, pc::dos::kFileNotFound);
  EXPECT_EQ(tries, 1);  // only a lock is worth waiting for
}

}  // namespace
}  // namespace bbs
