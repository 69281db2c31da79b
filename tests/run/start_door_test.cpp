/*
 * Runs the door's start-up against a simulated machine whose DOS drives are host directories
 * holding a small BBS tree. A test shapes that tree through the options given to DoorFixture, or
 * damages it afterwards, and where a menu will be reached it sets up the keys to type before the
 * run starts. Run plays the program to its exit code; RunWithDoor hands the Door to a callback
 * where a test must call its methods or look at its state. What counts afterwards is the exit
 * code, the door log, the screen and the files left on the drives.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "bbs_fixture.h"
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
  // Gives the work directory something to lose, so that the check for an empty directory below
  // shows a clearing and not just a directory that was empty from the start.
  bbs.WriteHost("C:\\DOORS\\TANDREL\\TDLTR01.WRK\\OLD.ZIP", "left by an earlier run");
  // Read before the run, because the door writes the drop file back and the result must be the
  // same byte for byte.
  std::string dropBefore = bbs.ReadHost("C:\\SF\\SFDOORS.DAT");
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("q"));

  EXPECT_EQ(bbs.Run(), 0);

  // The whole log is compared, so one extra warning line between opening and closing would fail
  // the test.
  EXPECT_EQ(bbs.Log(), LogLine(kOpened + "12:00:00 pm") + LogLine(kClosed + "12:00:00 pm"));
  EXPECT_EQ(bbs.ReadHost("C:\\SF\\SFDOORS.DAT"), dropBefore);
  std::filesystem::path work = bbs.Host("C:\\DOORS\\TANDREL\\TDLTR01.WRK");
  // The directory itself has to survive the run; just its contents go.
  EXPECT_TRUE(std::filesystem::is_directory(work));
  EXPECT_TRUE(std::filesystem::is_empty(work));
  EXPECT_TRUE(std::filesystem::exists(bbs.Host("C:\\DOORS\\TANDREL\\FILEDIRS.LIS")));
  sim::ScreenSnapshot screen = bbs.Screen();
  EXPECT_TRUE(screen.Contains("     Closing door, returning to The Sample Board."));
  EXPECT_TRUE(screen.Contains("     One moment please...."));
}

// LOG= in the configuration moves the log away from the BBS's file, and -debug adds the \xF8 lines
// to it.
TEST(StartDoor, DebugLinesAndALogFileOfItsOwn) {
  mkbbs::BbsOptions options;
  options.configKeys = {"LOG=C:\\LOGS\\DOOR.LOG"};
  sim::SimOptions simOptions;
  simOptions.arguments = {"/DAT=C:\\SF\\", "-debug", "/L"};
  DoorFixture bbs(options, simOptions);
  // Made before the run, so that the configured log path has a directory to lie in.
  std::filesystem::create_directories(bbs.Host("C:\\LOGS"));
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("Q"));

  EXPECT_EQ(bbs.Run(), 0);

  EXPECT_EQ(bbs.Log(), "");  // CALLERS.TMP is not touched
  std::string log = bbs.ReadHost("C:\\LOGS\\DOOR.LOG");
  // A find result of 0 pins these three lines to the very start of the log, in this order. More
  // debug lines may follow them, which is why the closing line is merely searched for.
  EXPECT_EQ(log.find(LogLine(kOpened + "12:00:00 pm") + LogLine("\xF8  MaxDownloads Per Day = 20") +
                     LogLine("\xF8  Downloads Today = 2")),
            0u)
      << log;
  EXPECT_NE(log.find(LogLine(kClosed + "12:00:00 pm")), std::string::npos) << log;
}

// The plain local run above expects FILEDIRS.LIS to exist; with this key in the configuration it
// must be missing, while the log stays the same two lines.
TEST(StartDoor, NodupchkLeavesTheDirectoryListUnwritten) {
  mkbbs::BbsOptions options;
  options.configKeys = {"NODUPCHK"};
  DoorFixture bbs(options);
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("q"));

  EXPECT_EQ(bbs.Run(), 0);

  EXPECT_FALSE(std::filesystem::exists(bbs.Host("C:\\DOORS\\TANDREL\\FILEDIRS.LIS")));
  EXPECT_EQ(bbs.Log(), LogLine(kOpened + "12:00:00 pm") + LogLine(kClosed + "12:00:00 pm"));
}

// Removing SFNODE.DAT alone produces two log lines: SFSYSTEM.DAT is still in C:\SF\SYSTEM, but it
// is not found either once the node record cannot be read. Neither loss stops the door, so the
// exit code stays 0.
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

// One way to make the start-up give up. The options shape the tree while it is built, and
// breakTree changes it after that. The log text is kept apart from localLine because the two
// earliest failures show their line on the screen but log nothing.
struct AbortCase {
  const char* name;
  std::function<void(DoorFixture&)> breakTree;
  mkbbs::BbsOptions options;
  int exitCode;
  const char* localLine;
  std::string log;          // the whole door log after the run
  uint64_t diskFullAt = 0;  // bytes a file may grow to during the run; 0: no limit
};

// FILEDIRS.LIS of this tree is larger than one kilobyte.
mkbbs::BbsOptions EightyEmptyAreas() {
  mkbbs::BbsOptions options;
  // Many areas without files make the listing long through its area entries alone, so that it
  // outgrows the 1024 bytes allowed in the disk-full case and fails during the writing, not at the
  // creation.
  options.areas = 80;
  options.filesPerArea = 0;
  return options;
}

mkbbs::BbsOptions TwelveEventRecords() {
  mkbbs::BbsOptions options;
  // One record fewer than the 13 of 9 bytes that the garbage test takes as the smallest readable
  // events file: 12 * 9 = 108 bytes instead of 117.
  options.eventRecords = 12;
  return options;
}

// Builds the log of a start-up that failed after the log was opened: the reason stands between the
// usual opening and closing lines. The caller's text brings its own two leading blanks, which
// follow the \xF0 mark.
std::string AbortLog(std::string_view line) {
  return LogLine(kOpened + "12:00:00 pm") + LogLine("\xF0" + std::string(line)) +
         LogLine(kClosed + "12:00:00 pm");
}

// A missing drop file ends with exit code 2, the other reasons with 1. Without the drop file or
// the configuration the log stays empty, even of its opening line; from the events file on,
// opening and closing lines frame the reason.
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
         // A directory under the listing's own name makes it impossible to create the file there.
         std::filesystem::create_directories(bbs.Host("C:\\DOORS\\TANDREL\\FILEDIRS.LIS"));
       },
       {},
       1,
       "Unable to create file directory listing.  Aborting!",
       AbortLog("  Unable to create file directory lisitng.  Aborting!")},
      {"the disk fills while the directory listing is written", [](DoorFixture&) {},
       EightyEmptyAreas(), 1, "An error occurred creating the download listing!  Aborting!!!",
       AbortLog("  An error occurred creating the download listing!  Aborting!!!"), 1024},
  };
  for (const AbortCase& test : cases) {
    SCOPED_TRACE(test.name);
    // A new tree for each case, so that the damage of one does not reach the next.
    DoorFixture bbs(test.options);
    test.breakTree(bbs);
    // In the first case the file is already gone here, so the later comparison is between two
    // reads of a missing file.
    std::string dropBefore = bbs.ReadHost("C:\\SF\\SFDOORS.DAT");

    // The limit covers the run and nothing else: it is set after the fixture has written its tree
    // and lifted before the results are read.
    std::optional<sim::DiskFullAt> diskFull;
    if (test.diskFullAt != 0) diskFull.emplace(test.diskFullAt);
    int exitCode = bbs.Run();
    diskFull.reset();
    EXPECT_EQ(exitCode, test.exitCode);

    EXPECT_EQ(bbs.Log(), test.log);
    sim::ScreenSnapshot screen = bbs.Screen();
    EXPECT_TRUE(screen.Contains(test.localLine)) << screen.Text();
    // The line on standard error is the local one; the host place follows it.
    ASSERT_EQ(bbs.machine().endNotices().size(), 1u);
    // Searching backwards from position 0 can match at position 0 alone, so this asks whether the
    // notice starts with the local line.
    EXPECT_EQ(bbs.machine().endNotices()[0].rfind(std::string(test.localLine) + "  (", 0), 0u)
        << bbs.machine().endNotices()[0];
    EXPECT_FALSE(screen.Contains("Closing door")) << screen.Text();
    EXPECT_EQ(bbs.ReadHost("C:\\SF\\SFDOORS.DAT"), dropBefore);
    // The bell is rung on the local screen before every one of these.
    EXPECT_GE(bbs.machine().screen().bellsRung(), 1u);
  }
}

// Every file the start-up reads may be damaged. The door neither crashes nor
// hangs, logs only lines of the log's shape, and ends as the file's reader
// says: most damage is no error, a record file too short for its records is.
TEST(StartDoor, EveryFileItReadsMayHoldGarbage) {
  // apply receives the intact content and returns what replaces it, so a damage can either build
  // on the file or ignore it.
  struct Damage {
    const char* what;
    std::function<std::string(const std::string&)> apply;
  };
  std::string numbers;
  // Values that a careless number reader trips over: 4294967296 is one more than 32 unsigned bits
  // hold, and the others mix signs, letters, a hexadecimal prefix, a lone blank and an exponent.
  for (const char* line : {"-99999999999", "4294967296", "0x1F", "12abc", "+-3", " ", "1e9"}) {
    numbers += std::string(line) + "\r\n";
  }
  // One round is 52 bytes and eight make 416. That is more than the 117 and 256 bytes the record
  // files need, so there this damage tests strange contents, not a short file.
  numbers = numbers + numbers + numbers + numbers + numbers + numbers + numbers + numbers;
  std::string control;
  // Twenty rounds of the values 0 to 31, among them NUL, CR, LF, ESC and Ctrl-Z. At 640 bytes this
  // too is long enough for the record files.
  for (int i = 0; i < 640; ++i) control += static_cast<char>(i % 32);
  const Damage damages[] = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"cut in half", [](const std::string& file) { return file.substr(0, file.size() / 2); }},
      {"a 10,000-character line first",
       [](const std::string& file) { return std::string(10000, 'A') + "\r\n" + file; }},
      {"numbers out of range or not numbers", [&](const std::string&) { return numbers; }},
      {"NUL and control bytes", [&](const std::string&) { return control; }},
      {"a partial record at the end",
       [](const std::string& file) { return file + std::string(7, '\xFF'); }},
  };
  // The layout decides which drop file the fixture's BBS uses, so the DOOR.SYS row needs its own;
  // otherwise the damaged file would not be the one the door reads.
  struct File {
    const char* dosPath;
    mkbbs::DropLayout layout;
    // A record file shorter than this ends the run (exit code 1); 0: any
    // content is read. A drop file may point anywhere, so either end is right.
    size_t minimumSize;
    bool eitherEnd;
  };
  const File files[] = {
      {"C:\\SF\\SFDOORS.DAT", mkbbs::DropLayout::kSpitfire, 0, true},
      {"C:\\SF\\DOOR.SYS", mkbbs::DropLayout::kDoorSys, 0, true},
      {"C:\\DOORS\\TANDREL\\TANDREL.CFG", mkbbs::DropLayout::kSpitfire, 0, false},
      {"C:\\SF\\SFNODE.DAT", mkbbs::DropLayout::kSpitfire, 0, false},
      {"C:\\SF\\SYSTEM\\SFSYSTEM.DAT", mkbbs::DropLayout::kSpitfire, 0, false},
      {"C:\\SF\\SYSTEM\\SFNOUP.DAT", mkbbs::DropLayout::kSpitfire, 0, false},
      {"C:\\SF\\SYSTEM\\SFUPCASE.DAT", mkbbs::DropLayout::kSpitfire, 0, false},
      {"C:\\SF\\SFEVENTS.DAT", mkbbs::DropLayout::kSpitfire, 13 * 9, false},
      {"C:\\SF\\SFFAREA.DAT", mkbbs::DropLayout::kSpitfire, 256, false},
  };
  // Nine files with six damages each make 54 separate runs; the trace names the pair that failed.
  for (const File& file : files) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(file.dosPath) + ": " + damage.what);
      mkbbs::BbsOptions options;
      options.layout = file.layout;
      options.filesPerArea = 1;
      DoorFixture bbs(options);
      // The damage starts from the file the fixture has just written, so the text must be read
      // before it is overwritten.
      std::string content = damage.apply(bbs.ReadHost(file.dosPath));
      bbs.WriteHost(file.dosPath, content);
      sim::ScriptedConsole console(bbs.machine());
      console.WhenShown("Enter Command", sim::Typed("q"));

      int exitCode = bbs.Run();

      if (file.eitherEnd) {
        EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode;
      } else {
        // An empty SFFAREA.DAT has 0 bytes, less than 256, and must end with 1; the 416 bytes of
        // bad numbers must end with 0. With a minimum of 0 no size is smaller, so 0 is expected.
        EXPECT_EQ(exitCode, content.size() < file.minimumSize ? 1 : 0);
      }
      std::string log = bbs.Log();
      // Steps through the log line by line. Each line must end in CR LF, start with eight blanks
      // and hold at most 88 characters before its line end.
      for (size_t at = 0; at < log.size();) {
        size_t end = log.find("\r\n", at);
        // Has to stop the test and not just note the failure: npos + 2 wraps round to 1, and the
        // loop would start over without end.
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_EQ(log.substr(at, 8), "        ");
        EXPECT_LE(end - at, 88u);
        at = end + 2;
      }
    }
  }
}

// Typing d, not the q that closes the door elsewhere, shows that with no minutes left the key is
// not taken as a command: ran stays empty and the closing text appears.
TEST(StartDoor, NoTimeLeftShowsTheMenuOnceAndTheFirstKeyCloses) {
  mkbbs::BbsOptions options;
  options.caller.minutesLeft = 0;
  DoorFixture bbs(options);
  std::string ran;
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("d"));

  bbs.upper.floors = testing::NotedFloors(ran);
  int exitCode = bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    door.MainMenu();
  });

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ran, "");
  EXPECT_TRUE(bbs.Screen().Contains("     Door time remaining: 0 minutes."));
  EXPECT_TRUE(bbs.Screen().Contains("Closing door, returning to"));
}

// Under COM1 = door32 the BBS's DOOR32.SYS gives the caller's speed (and a
// local run); the record keeps the drop file's, so that its write-back
// leaves that line as the BBS wrote it.
TEST(StartDoor, Door32SysGivesTheSpeedWhileTheRecordKeepsTheDropFiles) {
  // The expected rate is a tenth of the speed: 115200 gives 11520, and where DOOR32.SYS says 0 the
  // drop file's 2400 gives 240. Comm type 0 makes the run local with a rate of 0, even though that
  // file names 57600.
  const struct {
    std::string door32;  // after the comm type; N: the handle
    int32_t charsPerSecond;
    bool local;
  } cases[] = {
      {"2\r\nN\r\n115200\r\n", 11520, false},
      {"2\r\nN\r\n0\r\n", 240, false},  // no speed: the drop file's
      {"0\r\n0\r\n57600\r\n", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.door32);
    // The line owns its end of the pair: each run gets a pair of its own.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    std::string door32 = c.door32;
    // The descriptor number is known only once the pair exists, so it is put in for the N here.
    // The local case has no N and keeps its text.
    if (size_t at = door32.find('N'); at != std::string::npos) {
      door32.replace(at, 1, std::to_string(pair[0]));
    }
    mkbbs::BbsOptions options;
    options.caller.connectSpeed = 2400;
    options.serialBinding = "door32";
    DoorFixture bbs(options);
    // Where a machine without the door's rule for its drop files looks.
    bbs.WriteHost("C:\\door32.sys", door32);
    // Neither this start value nor the 0 of recordSpeed is an expected result, so a callback that
    // never ran would be noticed.
    int32_t charsPerSecond = -1;
    bool local = false;
    int32_t recordSpeed = 0;
    bbs.RunWithDoor([&](Door& door) {
      door.StartDoor();
      charsPerSecond = door.state().charsPerSecond;
      local = door.terminal().LocalMode;
      recordSpeed = door.state().CallerRecord.connectSpeed;
    });
    EXPECT_EQ(charsPerSecond, c.charsPerSecond);
    EXPECT_EQ(local, c.local);
    EXPECT_EQ(recordSpeed, 2400);
    // In the other two cases the line has taken pair[0] and closes it. A second close here could
    // hit a descriptor that has been opened under the same number since. The far end, pair[1],
    // stays with the test throughout.
    if (c.local) close(pair[0]);  // no line took it
    close(pair[1]);
  }
}

}  // namespace
}  // namespace run
