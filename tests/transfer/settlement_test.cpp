/*
 * Runs the settlement after a transfer inside a started door and checks what it does to the
 * caller's time, counters, queues, log and screen. Settle() fills the door's state from an Upload,
 * calls SettleTransfer() and copies the results into an Outcome, since the state is reached
 * through the door inside the callback. The counter and failure tests fill the state themselves,
 * because they compare whole caller records or need a failed transfer. In all of them StartDoor()
 * comes first and the values under test are set after it, so that the settlement sees those
 * values.
 */
#include "transfer/settlement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scripted_console.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::TransferFixture;

constexpr int32_t kCps14400 = 1440;

// The defaults describe an upload of no bytes with an hour left and no event, so a test names just
// what it changes.
struct Upload {
  int32_t bytes = 0;
  double factor = 1.0;
  std::optional<int32_t> eventSeconds;  // none: no event pending
  int32_t timeLeftSeconds = 3600;
  bool hangUp = true;  // no key is awaited at the statistics
};

// exitCode tells how the body ended: the tests expect -1 when the settlement returned to it, and 0
// when the door closed during the settlement.
struct Outcome {
  int exitCode = -1;
  int32_t timeLeftAfter = 0;
  int32_t timeCreditSeconds = 0;
  bool adjusted = false;
  std::string screen;
};

Outcome Settle(TransferFixture& t, const Upload& upload) {
  Outcome outcome;
  outcome.exitCode = t.bbs.RunWithDoor([&](run::Door& door) {
    door.StartDoor();
    run::DoorState& state = door.state();
    // Both countdowns below start from this one tick, so the gap between the event and the
    // caller's time is exactly the difference of their seconds.
    uint32_t now = door.machine().clock().Ticks();
    state.charsPerSecond = kCps14400;
    state.NodeRecord.uploadCreditFactor = upload.factor;
    state.eventSchedule.eventPending = upload.eventSeconds.has_value();
    if (upload.eventSeconds)
      state.eventSchedule.eventCountdown.StartSeconds(now, *upload.eventSeconds);
    state.TimeLeftTimer.StartSeconds(now, upload.timeLeftSeconds);
    // Starting from zero makes the value read back the credit of this settlement alone.
    state.CallerRecord.timeCreditSeconds = 0;
    // Without this the settlement gives no credit and shows no statistics; it would just empty the
    // queues.
    state.transferSucceeded = true;
    state.HangUpOnClose = upload.hangUp;
    state.uploadedFiles = 1;
    state.uploadedBytes = upload.bytes;
    Settlement(door, state, door.machine()).SettleTransfer();
    // The clock is read again because time may pass while the settlement runs.
    outcome.timeLeftAfter = state.TimeLeftTimer.RemainingSeconds(door.machine().clock().Ticks());
    outcome.timeCreditSeconds = state.CallerRecord.timeCreditSeconds;
    outcome.adjusted = state.creditAdjustedForEvent;
  });
  outcome.screen = t.bbs.Screen().Text();
  return outcome;
}

TEST(Settlement, UploadCreditAndTheEventCap) {
  // Credit grows with bytes and factor: 716 seconds at 1.0 become 1074 at 1.5. An event caps it at
  // the event's seconds less the time left: 1000 - 900 = 100, and 800 - 900 = -100, which takes
  // time away. At 5000 seconds the cap is not reached, since 900 + 716 = 1616.
  const struct {
    const char* name;
    Upload upload;
    int32_t credit;
    // Whole minutes are logged, rounded towards zero, and a credit under one minute is not logged
    // at all. 716 seconds give 11 minutes; 59 and -100 seconds give no line.
    const char* creditLine;  // logged, or none
    bool adjusted;
    // The screen shows the minutes even when nothing is logged: 59 seconds appear as 0 and -100 as
    // -1.
    const char* shownMinutes;
  } cases[] = {
      {"factor 1.0",
       {1000000, 1.0, std::nullopt},
       716,
       "JOHN was given an upload time credit of 11 minutes.",
       false,
       "11"},
      {"factor 1.5",
       {1000000, 1.5, std::nullopt},
       1074,
       "JOHN was given an upload time credit of 17 minutes.",
       false,
       "17"},
      {"59 seconds", {82364, 1.0, std::nullopt}, 59, nullptr, false, "0"},
      {"no node record", {1000000, 0.0, std::nullopt}, 0, nullptr, false, "0"},
      {"cut to the event",
       {1000000, 1.0, 1000, 900},
       100,
       "JOHN was given an upload time credit of 1 minutes.",
       true,
       "1"},
      {"event nearer than the time left", {1000000, 1.0, 800, 900}, -100, nullptr, true, "-1"},
      {"event far away",
       {1000000, 1.0, 5000, 900},
       716,
       "JOHN was given an upload time credit of 11 minutes.",
       false,
       "11"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TransferFixture t;
    Outcome outcome = Settle(t, test.upload);

    EXPECT_EQ(outcome.exitCode, -1);
    EXPECT_EQ(outcome.timeCreditSeconds, test.credit);
    // One second of slack, because the time left runs on between starting the timer and reading
    // it.
    EXPECT_NEAR(outcome.timeLeftAfter, test.upload.timeLeftSeconds + test.credit, 1);
    EXPECT_EQ(outcome.adjusted, test.adjusted);
    if (test.creditLine) {
      EXPECT_TRUE(t.Logged(std::string("\xE8  ") + test.creditLine)) << t.bbs.Log();
    } else {
      EXPECT_FALSE(t.LoggedStart("\xE8  JOHN was given")) << t.bbs.Log();
    }
    // The log mentions the event just where it also has a credit line, whereas the screen check
    // below expects the notice whenever the credit was cut. The -100 case tells the two apart.
    EXPECT_EQ(t.Logged("\xE8  Time credit was adjusted for upcoming event!"),
              test.adjusted && test.creditLine != nullptr);
    EXPECT_NE(outcome.screen.find(std::string("     Transfer Time Credit..:  ") +
                                  test.shownMinutes + " minutes"),
              std::string::npos)
        << outcome.screen;
    EXPECT_EQ(outcome.screen.find("     Transfer Time Credit Adjusted for upcoming event!") !=
                  std::string::npos,
              test.adjusted);
  }
}

// The cap is 0 - 900 = -900 seconds, which takes away all the time the caller had. The door must
// then end by itself instead of returning from the settlement.
TEST(Settlement, TimeUsedUpByTheEventCapClosesTheDoor) {
  TransferFixture t;
  sim::ScriptedConsole console(t.bbs.machine());
  console.AfterSeconds(2, sim::Typed(" "));
  // The event is due now: the caller's time ends with it, while the
  // statistics wait for the key.
  Outcome outcome = Settle(t, {1000000, 1.0, 0, 900, false});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(t.LoggedStart("Tandrel v0.33\xE1 closed at "));
}

// The counters a clean transfer adds to, with and without FREEDL.
TEST(Settlement, CountersAndDownloadLines) {
  for (bool free : {false, true}) {
    SCOPED_TRACE(free ? "FREEDL" : "counted");
    mkbbs::BbsOptions options = testing::PlainCaller();
    if (free) options.configKeys = {"FREEDL"};
    TransferFixture t(options);
    bbs::CallerRecord before;
    bbs::CallerRecord after;
    bool queuesEmpty = false;
    t.bbs.RunWithDoor([&](run::Door& door) {
      door.StartDoor();
      run::DoorState& state = door.state();
      // Taken after the door has started, so the differences checked below come from the
      // settlement.
      before = state.CallerRecord;
      state.DownloadQueue.paths = {"C:\\FILES\\ONE\\A.ZIP", "C:\\FILES\\TWO\\B.ZIP",
                                   "C:\\FILES\\TWO\\C.ZIP"};
      state.DownloadQueue.count = 3;
      // Kilobytes here are thousands with the rest dropped: 2'500'999 bytes count as 2500 and the
      // 1999 uploaded bytes as 1. The day's byte counter takes the exact number.
      state.DownloadQueue.queuedBytes = 2'500'999;
      state.DownloadQueue.downloadsCountedToday = static_cast<int16_t>(before.downloadsToday + 3);
      // Puts an entry in the upload queue, so that finding it empty afterwards means something.
      // The upload total follows uploadedFiles, 2 here, not this single entry.
      testing::Announce(state, "UP.ZIP", "up");
      state.uploadedFiles = 2;
      state.uploadedBytes = 1999;
      state.transferSucceeded = true;
      // With this set the statistics do not wait for a key, and none is scripted.
      state.HangUpOnClose = true;
      Settlement(door, state, door.machine()).SettleTransfer();
      after = state.CallerRecord;
      queuesEmpty = state.DownloadQueue.count == 0 && state.DownloadQueue.paths.empty() &&
                    state.DownloadQueue.queuedBytes == 0 && state.UploadQueue.count == 0 &&
                    state.uploadedFiles == 0 && state.uploadedBytes == 0;
    });

    EXPECT_EQ(after.totalUploads, before.totalUploads + 2);
    EXPECT_EQ(after.totalUploadKilobytes, before.totalUploadKilobytes + 1);
    // FREEDL leaves all four download counters as they were. Uploads are counted either way, and
    // the downloads are still logged and shown on the screen.
    int counted = free ? 0 : 1;
    EXPECT_EQ(after.totalDownloads, before.totalDownloads + 3 * counted);
    EXPECT_EQ(after.downloadsToday, before.downloadsToday + 3 * counted);
    EXPECT_EQ(after.totalDownloadKilobytes, before.totalDownloadKilobytes + 2500 * counted);
    EXPECT_EQ(after.downloadBytesToday, before.downloadBytesToday + 2'500'999 * counted);
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
      EXPECT_TRUE(t.Logged(std::string("\xA9\xAF Downloaded ") + name)) << name;
    }
    EXPECT_TRUE(queuesEmpty);
    sim::ScreenSnapshot screen = t.bbs.Screen();
    EXPECT_TRUE(screen.Contains("     Files Uploaded........:  2"));
    EXPECT_TRUE(screen.Contains("     Files Downloaded......:  3"));
  }
}

// The upload and the queued file would change the record if the transfer had succeeded. After a
// failure there is no credit, no count, no log line and no statistics, but the queues must still
// be emptied so that nothing is carried over.
TEST(Settlement, AFailedTransferOnlyEmptiesTheQueues) {
  TransferFixture t;
  bbs::CallerRecord before;
  bbs::CallerRecord after;
  int32_t timeLeftBefore = 0;
  int32_t timeLeftAfter = 0;
  t.bbs.RunWithDoor([&](run::Door& door) {
    door.StartDoor();
    run::DoorState& state = door.state();
    uint32_t now = door.machine().clock().Ticks();
    state.charsPerSecond = kCps14400;
    state.DownloadQueue.paths = {"C:\\FILES\\ONE\\A.ZIP"};
    state.DownloadQueue.count = 1;
    state.uploadedFiles = 1;
    state.uploadedBytes = 1000000;
    state.transferSucceeded = false;
    before = state.CallerRecord;
    timeLeftBefore = state.TimeLeftTimer.RemainingSeconds(now);
    Settlement(door, state, door.machine()).SettleTransfer();
    after = state.CallerRecord;
    timeLeftAfter = state.TimeLeftTimer.RemainingSeconds(door.machine().clock().Ticks());
    EXPECT_EQ(state.DownloadQueue.count, 0);
    EXPECT_EQ(state.uploadedBytes, 0);
  });

  EXPECT_EQ(after, before);
  // Exact equality works because no statistics are shown and no simulated time passes.
  EXPECT_EQ(timeLeftAfter, timeLeftBefore);
  EXPECT_FALSE(t.LoggedStart("\xA9\xAF"));
  EXPECT_FALSE(t.bbs.Screen().Contains("File Transfer Statistics"));
}

TEST(Settlement, TheStatisticsWaitForAKeyUnlessTheCallerLogsOff) {
  for (bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp);
    TransferFixture t;
    sim::ScriptedConsole console(t.bbs.machine());
    // The key comes late on purpose: a settlement that waits for it takes at least 30 seconds, and
    // one that does not is over sooner.
    console.AfterSeconds(30, sim::Typed("x"));
    uint32_t start = t.bbs.machine().clock().Ticks();
    uint32_t end = 0;
    Upload upload;
    upload.hangUp = hangUp;
    Outcome outcome = Settle(t, upload);
    end = t.bbs.machine().clock().Ticks();

    EXPECT_EQ(sim::SecondsIn(end - start) >= 30, !hangUp);
    // The line asking for a key is on the screen in both cases; the wait is what differs.
    EXPECT_NE(outcome.screen.find("     Press any key to continue...."), std::string::npos);
  }
}

}  // namespace
}  // namespace transfer
