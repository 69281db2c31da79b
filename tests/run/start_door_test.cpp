#include <gtest/gtest.h>

#include <filesystem>

#include "door_fixture.h"
#include "scripted_console.h"

namespace run {
namespace {

using testing::DoorFixture;
using testing::kClosed;
using testing::kOpened;
using testing::LogLine;

TEST(StartDoor, ALocalRunOpensLeavesWithQAndWritesEverythingBack) {
  DoorFixture bbs;  // connect speed 0: local without /L
  bbs.WriteHost("C:\\DOORS\\TANDREL\\TDLTR01.WRK\\OLD.ZIP", "left by an earlier run");
  std::string dropBefore = bbs.ReadHost("C:\\SF\\SFDOORS.DAT");
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("q"));

  EXPECT_EQ(bbs.Run(), 0);

  EXPECT_EQ(bbs.Log(), LogLine(kOpened + "12:00:00 pm") + LogLine(kClosed + "12:00:00 pm"));
  EXPECT_EQ(bbs.ReadHost("C:\\SF\\SFDOORS.DAT"), dropBefore);
  std::filesystem::path work = bbs.Host("C:\\DOORS\\TANDREL\\TDLTR01.WRK");
  EXPECT_TRUE(std::filesystem::is_directory(work));
  EXPECT_TRUE(std::filesystem::is_empty(work));
  EXPECT_TRUE(std::filesystem::exists(bbs.Host("C:\\DOORS\\TANDREL\\FILEDIRS.LIS")));
  sim::ScreenSnapshot screen = bbs.Screen();
  EXPECT_TRUE(screen.Contains("     Closing door, returning to The Sample Board."));
  EXPECT_TRUE(screen.Contains("     One moment please...."));
}

TEST(StartDoor, DebugLinesAndALogFileOfItsOwn) {
  mkbbs::BbsOptions options;
  options.configKeys = {"LOG=C:\\LOGS\\DOOR.LOG"};
  sim::SimOptions simOptions;
  simOptions.arguments = {"/DAT=C:\\SF\\", "-debug", "/L"};
  DoorFixture bbs(options, simOptions);
  std::filesystem::create_directories(bbs.Host("C:\\LOGS"));
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("Q"));

  EXPECT_EQ(bbs.Run(), 0);

  EXPECT_EQ(bbs.Log(), "");  // CALLERS.TMP is not touched
  std::string log = bbs.ReadHost("C:\\LOGS\\DOOR.LOG");
  EXPECT_EQ(log.find(LogLine(kOpened + "12:00:00 pm") + LogLine("\xF8  MaxDownloads Per Day = 20") +
                     LogLine("\xF8  Downloads Today = 2")),
            0u)
      << log;
  EXPECT_NE(log.find(LogLine(kClosed + "12:00:00 pm")), std::string::npos) << log;
}

TEST(StartDoor, UnreadableNodeAndSystemRecordsAreOnlyLogged) {
  DoorFixture bbs;
  std::filesystem::remove(bbs.Host("C:\\SF\\SFNODE.DAT"));
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("q"));

  EXPECT_EQ(bbs.Run(), 0);

  EXPECT_EQ(bbs.Log(),
            LogLine(kOpened + "12:00:00 pm") + LogLine("\xF0  Unable to find SFNODE.DAT!") +
                LogLine("\xF0  Unable to find SFSYSTEM.DAT!") + LogLine(kClosed + "12:00:00 pm"));
}

struct AbortCase {
  const char* name;
  std::function<void(DoorFixture&)> breakTree;
  mkbbs::BbsOptions options;
  int exitCode;
  const char* localLine;
  std::string log;  // the whole door log after the run
};

mkbbs::BbsOptions TwelveEventRecords() {
  mkbbs::BbsOptions options;
  options.eventRecords = 12;
  return options;
}

std::string AbortLog(std::string_view line) {
  return LogLine(kOpened + "12:00:00 pm") + LogLine("\xF0" + std::string(line)) +
         LogLine(kClosed + "12:00:00 pm");
}

TEST(AbortDoor, EveryReasonOfALocalStartUp) {
  const AbortCase cases[] = {
      {"no drop file",
       [](DoorFixture& bbs) { std::filesystem::remove(bbs.Host("C:\\SF\\SFDOORS.DAT")); },
       {},
       2,
       "Unable to read door data file!  Aborting!!!",
       ""},
      {"no configuration file",
       [](DoorFixture& bbs) {
         std::filesystem::remove(bbs.Host("C:\\DOORS\\TANDREL\\TANDREL.CFG"));
       },
       {},
       1,
       "Unable to read door configuration file!  Aborting!!!",
       ""},
      {"twelve event records", [](DoorFixture&) {}, TwelveEventRecords(), 1,
       "Unable to read Spitfire Events file.  Aborting!",
       AbortLog("  Unable to read Spitfire Events file.  Aborting!")},
      {"no file area file",
       [](DoorFixture& bbs) { std::filesystem::remove(bbs.Host("C:\\SF\\SFFAREA.DAT")); },
       {},
       1,
       "Unable to read file area data file!  Aborting!!!",
       AbortLog("  Unable to read file area data file!  Aborting!!!")},
      {"directory listing cannot be made",
       [](DoorFixture& bbs) {
         std::filesystem::create_directories(bbs.Host("C:\\DOORS\\TANDREL\\FILEDIRS.LIS"));
       },
       {},
       1,
       "Unable to create file directory listing.  Aborting!",
       AbortLog("  Unable to create file directory lisitng.  Aborting!")},
  };
  for (const AbortCase& test : cases) {
    SCOPED_TRACE(test.name);
    DoorFixture bbs(test.options);
    test.breakTree(bbs);
    std::string dropBefore = bbs.ReadHost("C:\\SF\\SFDOORS.DAT");

    EXPECT_EQ(bbs.Run(), test.exitCode);

    EXPECT_EQ(bbs.Log(), test.log);
    sim::ScreenSnapshot screen = bbs.Screen();
    EXPECT_TRUE(screen.Contains(test.localLine)) << screen.Text();
    EXPECT_FALSE(screen.Contains("Closing door")) << screen.Text();
    EXPECT_EQ(bbs.ReadHost("C:\\SF\\SFDOORS.DAT"), dropBefore);
    // The bell is rung on the local screen before every one of these.
    EXPECT_GE(bbs.machine().screen().bellsRung(), 1u);
  }
}

TEST(StartDoor, NoTimeLeftShowsTheMenuOnceAndTheFirstKeyCloses) {
  mkbbs::BbsOptions options;
  options.caller.minutesLeft = 0;
  DoorFixture bbs(options);
  bool downloadMenuRan = false;
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("d"));

  int exitCode = bbs.RunWithDoor([&](Door& door) {
    door.commands.downloadMenu = [&] { downloadMenuRan = true; };
    door.StartDoor();
    door.MainMenu();
  });

  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(downloadMenuRan);
  EXPECT_TRUE(bbs.Screen().Contains("     Door time remaining: 0 minutes."));
  EXPECT_TRUE(bbs.Screen().Contains("Closing door, returning to"));
}

}  // namespace
}  // namespace run
