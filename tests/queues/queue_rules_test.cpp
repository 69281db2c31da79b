/*
 * Checks the rules behind the queues without a caller's dialogue: which file names are valid, how
 * long a transfer is estimated to take, when a download is accepted, and how entries are removed.
 * The QueueRules fixture joins a simulated drive to a door record; tests add areas, then request
 * files by name or hand over files already found, and look at both the result and the queue's
 * totals. Those totals carry over from one request to the next within a test, so the order of
 * requests matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "queues/download_checks.h"
#include "queues/file_name_rule.h"
#include "queues/queue_entries.h"
#include "queues/transfer_estimate.h"
#include "run/door_state.h"
#include "sim_machine.h"
#include "term/fake_door.h"

namespace queues {
namespace {

// The limits of eight characters before the dot and three after it apply only when there is a dot:
// LONGNAME1.ZIP fails while ABCDEFGHIJ passes. Separators, blanks, wildcards and the bytes above
// 0x7F are refused. An empty name passes, so code that needs a name has to test for that itself.
TEST(FileNameRule, TheDotRuleAndTheCharacterSet) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"FILE.ZIP", true},     {"LONGNAME1.ZIP", false},
      {"LONGNAME.ZIP", true}, {"FILE.ZIPX", false},
      {"FILE*.ZIP", false},   {"FILE?.ZIP", false},
      {"MY FILE.ZIP", false}, {"ABCDEFGHIJ", true},
      {"A.B.C", true},        {"", true},
      {"..\\X.ZIP", false},   {"C:X.ZIP", false},
      {"A/B", false},         {"\x82T\xC9.ZIP", false},
      {"!#$%&'()-@^_", true}, {"{}~`.ZIP", true},
      {"file.zip", true},     {"FILE.", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
}

// The figures include overhead: 1,000,000 bytes at 1,440 characters a second would take 694
// seconds, and the estimate is 716. Speed is divided by 10 as an integer, so 9 bps gives a rate of
// 0, for which the estimate is 0. The last size is near the 32-bit limit, so multiplying it in 32
// bits would overflow.
TEST(TransferEstimate, TheModelsFigures) {
  const struct {
    int32_t speed;
    int32_t bytes;
    int32_t seconds;
  } cases[] = {{2400, 1000000, 4219},
               {9600, 1000000, 1063},
               {14400, 1000000, 716},
               {28800, 1000000, 369},
               {14400, 345678, 247},
               {14400, 0, 0},
               {0, 1000000, 0},
               {9, 1000000, 0},  // below one character a second
               {115200, 2000000000, 214339}};
  for (const auto& c : cases) {
    EXPECT_EQ(EstimateTransferSeconds(c.bytes, c.speed / 10), c.seconds)
        << c.speed << " bps, " << c.bytes << " bytes";
  }
}

// A door record with areas whose directories exist on the simulated drive C:.
class QueueRules : public ::testing::Test {
 protected:
  QueueRules() : state_(sim_.machine(), door_) {
    state_.dailyFileLimit = 20;
    state_.dailyByteLimit = 1000000;
    state_.charsPerSecond = 1440;
  }

  // Area n at C:\An\, holding the files given (name and size).
  void AddArea(bool accessible, std::vector<std::pair<std::string, size_t>> files = {}) {
    // Areas are numbered from 1 and stored from index 0. The directory ends in a backslash because
    // a queued path is the directory followed by the name, as in C:\A3\SF3.ZIP.
    bbs::FileAreaTable& table = *state_.fileAreas;
    int number = ++table.areaCount;
    std::string name = "A" + std::to_string(number);
    bbs::FileArea& area = table.areas[static_cast<size_t>(number - 1)];
    area.directory = format::HeapString::Store(*state_.heap, "C:\\" + name + "\\");
    area.accessible = accessible;
    std::filesystem::create_directories(sim_.root() / name);
    for (const auto& [file, size] : files)
      sim_.drive().Write(name + "/" + file, std::string(size, 'x'));
  }

  DownloadRules Rules(int32_t secondsLeft = 3600) {
    return DownloadRules{state_, sim_.machine().files(), secondsLeft};
  }
  queues::DownloadQueue& queue() { return state_.DownloadQueue; }

  // Members are built in the order declared, and state_ takes the other two in its constructor, so
  // it has to stay last.
  sim::SimMachine sim_;
  term::FakeDoor door_;
  run::DoorState state_;
};

// SF3.ZIP lies in areas 3 and 7. While area 3 is closed, the search ends there with a refusal and
// does not go on to the open area 7.
TEST_F(QueueRules, TheFirstAreaHoldingTheNameDecidesEvenWhenClosed) {
  for (int n = 1; n <= 7; ++n) {
    bool hasFile = n == 3 || n == 7;
    AddArea(n != 3, hasFile ? std::vector<std::pair<std::string, size_t>>{{"SF3.ZIP", 500}}
                            : std::vector<std::pair<std::string, size_t>>{});
  }
  DownloadCheck check = RequestDownloadByName(Rules(), "SF3.ZIP");
  EXPECT_EQ(check.result, DownloadCheckResult::AreaNotAllowed);
  EXPECT_EQ(check.area, 3);
  EXPECT_EQ(queue().count, 0);

  state_.fileAreas->areas[2].accessible = true;
  check = RequestDownloadByName(Rules(), "SF3.ZIP");
  ASSERT_EQ(check.result, DownloadCheckResult::Accepted);
  EXPECT_EQ(check.area, 3);
  EXPECT_EQ(check.size, 500);
  EXPECT_EQ(queue().paths, std::vector<std::string>{"C:\\A3\\SF3.ZIP"});
  EXPECT_EQ(RequestDownloadByName(Rules(), "NONE.ZIP").result, DownloadCheckResult::NotFound);
}

TEST_F(QueueRules, RequestChecksSizeThenAccessThenBytesThenTime) {
  // Each name meets the check after the one it fails, so the order shows.
  AddArea(false, {{"EMPTY.ZIP", 0}});
  AddArea(true, {{"BIG.ZIP", 400001}, {"FITS.ZIP", 400000}, {"OK.ZIP", 600000}});
  // This uses 600,000 of the 1,000,000 bytes allowed, leaving 400,000: BIG.ZIP is one byte too
  // large and FITS.ZIP fills the limit exactly. At 1,440 characters a second it also takes over
  // 416 seconds, more than the 400 given below.
  ASSERT_EQ(RequestDownloadByName(Rules(), "OK.ZIP").result, DownloadCheckResult::Accepted);

  EXPECT_EQ(RequestDownloadByName(Rules(), "EMPTY.ZIP").result, DownloadCheckResult::EmptyFile);
  EXPECT_EQ(RequestDownloadByName(Rules(), "BIG.ZIP").result, DownloadCheckResult::NotEnoughBytes);
  // 400,000 more reaches the limit exactly, but the time does not allow it.
  EXPECT_EQ(RequestDownloadByName(Rules(400), "FITS.ZIP").result,
            DownloadCheckResult::NotEnoughTime);
  EXPECT_EQ(RequestDownloadByName(Rules(), "FITS.ZIP").result, DownloadCheckResult::Accepted);
}

TEST_F(QueueRules, ARefusalForTimeTakesEveryTotalBack) {
  AddArea(true, {{"A.ZIP", 1000}, {"HUGE.ZIP", 900000}});
  ASSERT_EQ(RequestDownloadByName(Rules(), "A.ZIP").result, DownloadCheckResult::Accepted);
  // A copy is needed, because queue() returns a reference and the checks would otherwise compare
  // the queue with itself.
  const queues::DownloadQueue before = queue();
  EXPECT_EQ(RequestDownloadByName(Rules(600), "HUGE.ZIP").result,
            DownloadCheckResult::NotEnoughTime);
  EXPECT_EQ(AcceptFoundFile(Rules(600), 1, "HUGE.ZIP", 900000).result,
            DownloadCheckResult::NotEnoughTime);
  EXPECT_EQ(queue().count, before.count);
  EXPECT_EQ(queue().downloadsCountedToday, before.downloadsCountedToday);
  EXPECT_EQ(queue().queuedBytes, before.queuedBytes);
  EXPECT_EQ(queue().estimatedSeconds, before.estimatedSeconds);
  EXPECT_EQ(queue().paths, before.paths);
}

// A file is accepted only if the time left less 120 seconds is greater than the queue's total with
// that file. With 300 seconds left, 150 + 30 = 180 is refused and 150 + 29 = 179 accepted. The
// exhausted check draws the same line: 299 - 120 = 179 is not more than 179.
TEST_F(QueueRules, TheTimeBoundaryKeepsTwoMinutes) {
  AddArea(true);
  state_.charsPerSecond = 1000;  // 1,000 cps: 980 bytes a second effective
  queue().estimatedSeconds = 150;
  // 300 - 120 = 180 is not more than 150 + 30.
  EXPECT_EQ(AcceptFoundFile(Rules(300), 1, "X.ZIP", 30 * 980).result,
            DownloadCheckResult::NotEnoughTime);
  EXPECT_EQ(AcceptFoundFile(Rules(300), 1, "X.ZIP", 29 * 980).result,
            DownloadCheckResult::Accepted);
  EXPECT_EQ(queue().estimatedSeconds, 179);
  EXPECT_TRUE(QueueTimeExhausted(queue(), 299));
  EXPECT_FALSE(QueueTimeExhausted(queue(), 300));
}

// The caller passes in the size and no such files exist on the drive. With a byte limit of 10,
// 500,000 bytes are still accepted, while a daily count equal to its limit is refused.
TEST_F(QueueRules, FoundFilesCheckSizeAccessAndTheDailyCountButNoBytes) {
  AddArea(false);
  AddArea(true);
  state_.dailyByteLimit = 10;
  EXPECT_EQ(AcceptFoundFile(Rules(), 1, "E.ZIP", 0).result, DownloadCheckResult::EmptyFile);
  EXPECT_EQ(AcceptFoundFile(Rules(), 1, "C.ZIP", 5).result, DownloadCheckResult::AreaNotAllowed);
  EXPECT_EQ(AcceptFoundFile(Rules(), 2, "BIG.ZIP", 500000).result, DownloadCheckResult::Accepted);
  queue().downloadsCountedToday = state_.dailyFileLimit;
  EXPECT_EQ(AcceptFoundFile(Rules(), 2, "MORE.ZIP", 5).result,
            DownloadCheckResult::DailyLimitReached);
  EXPECT_EQ(queue().paths, std::vector<std::string>{"C:\\A2\\BIG.ZIP"});
}

TEST_F(QueueRules, AHundredAndFirstEntryIsRefusedWithNothingStored) {
  AddArea(true, {{"A.ZIP", 10}});
  // Raised from 20 so that the daily limit cannot refuse an entry before the queue is full. The
  // same file is queued each time, so duplicates are allowed.
  state_.dailyFileLimit = 500;
  for (int i = 0; i < kMaxQueueEntries; ++i) {
    ASSERT_EQ(RequestDownloadByName(Rules(), "A.ZIP").result, DownloadCheckResult::Accepted);
  }
  const queues::DownloadQueue full = queue();
  EXPECT_EQ(RequestDownloadByName(Rules(), "A.ZIP").result, DownloadCheckResult::QueueFull);
  EXPECT_EQ(AcceptFoundFile(Rules(), 1, "A.ZIP", 10).result, DownloadCheckResult::QueueFull);
  EXPECT_EQ(queue().count, 100);
  EXPECT_EQ(queue().paths.size(), 100u);
  EXPECT_EQ(queue().queuedBytes, full.queuedBytes);
  EXPECT_EQ(queue().downloadsCountedToday, full.downloadsCountedToday);
}

TEST_F(QueueRules, MissingAndUnnamedDirectoriesHoldNothing) {
  AddArea(true, {{"A.ZIP", 10}});
  std::filesystem::remove_all(sim_.root() / "A1");
  state_.fileAreas->areas[1].accessible = true;  // area 2: no directory text
  ++state_.fileAreas->areaCount;
  // With no directory text, directory plus name would be just A.ZIP, a relative path. This file is
  // there to be found if an unnamed area were searched all the same.
  sim_.drive().Write("A.ZIP", "in the current directory");
  EXPECT_EQ(RequestDownloadByName(Rules(), "A.ZIP").result, DownloadCheckResult::NotFound);
}

TEST(QueueEntries, RemovalKeepsOrderAndTotals) {
  queues::DownloadQueue downloads;
  for (std::string name : {"1", "2", "3", "4", "5"}) downloads.paths.push_back("C:\\" + name);
  downloads.count = 5;
  downloads.downloadsCountedToday = 7;
  downloads.queuedBytes = 5000;
  downloads.estimatedSeconds = 50;
  // Positions count from 1. Removal lowers the entry count and the day's count but leaves the byte
  // and time totals as they were. Positions 0 and 5, outside the four entries then left, change
  // nothing.
  RemoveDownload(downloads, 2);
  EXPECT_EQ(downloads.paths, (std::vector<std::string>{"C:\\1", "C:\\3", "C:\\4", "C:\\5"}));
  EXPECT_EQ(downloads.count, 4);
  EXPECT_EQ(downloads.downloadsCountedToday, 6);
  EXPECT_EQ(downloads.queuedBytes, 5000);
  EXPECT_EQ(downloads.estimatedSeconds, 50);
  RemoveDownload(downloads, 0);
  RemoveDownload(downloads, 5);
  EXPECT_EQ(downloads.count, 4);

  queues::UploadQueue uploads;
  std::string long1(45, 'a'), long2(45, 'b'), long3(45, 'c');
  AppendUpload(uploads, "ONE.ZIP", long1);
  AppendUpload(uploads, "TWO.ZIP", long2);
  AppendUpload(uploads, "TWO.ZIP", long3);  // the same name twice is fine
  RemoveUpload(uploads, 1);
  ASSERT_EQ(uploads.count, 2);
  EXPECT_EQ(uploads.entries[0].fileName, "TWO.ZIP");
  EXPECT_EQ(uploads.entries[0].description, long2);
  EXPECT_EQ(uploads.entries[1].description, long3);

  downloads.downloadsCountedToday = 9;
  // Unlike a single removal, clearing sets the byte and time totals to zero but keeps the day's
  // count, here 9.
  ClearQueues(downloads, uploads);
  EXPECT_EQ(downloads.count, 0);
  EXPECT_TRUE(downloads.paths.empty());
  EXPECT_EQ(downloads.queuedBytes, 0);
  EXPECT_EQ(downloads.estimatedSeconds, 0);
  EXPECT_EQ(downloads.downloadsCountedToday, 9);
  EXPECT_EQ(uploads.count, 0);
  EXPECT_TRUE(uploads.entries.empty());
}

// A full queue is reported by the return value, and the refused entry leaves the count at 100.
TEST(QueueEntries, TheUploadQueueStopsAtAHundred) {
  queues::UploadQueue uploads;
  for (int i = 0; i < kMaxQueueEntries; ++i) ASSERT_TRUE(AppendUpload(uploads, "A", "b"));
  EXPECT_FALSE(AppendUpload(uploads, "A", "b"));
  EXPECT_EQ(uploads.count, 100);
}

}  // namespace
}  // namespace queues
