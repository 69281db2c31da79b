/*
 * Tests reading a BBS's drop file into a CallerRecord and writing the door's changes back, for the
 * Spitfire and the DOOR.SYS layout. A test puts a file on the simulated drive and loads it, which
 * fills the record with converted values and the source with the path, the layout and the lines as
 * read. The write-back tests then change the record and compare the resulting file byte for byte,
 * since the write-back needs both: the record for what changed, the source for what must stay.
 * Later tests make steps fail or let several processes write at once.
 */
#include "bbs/drop_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "bbs_fixture.h"
#include "mkbbs/text_layouts.h"

namespace bbs {
namespace {

std::vector<std::string> SpitfireLines() {
  return {"17",       "JOHN SAMPLE", "OPEN SESAME",  "JOHN",
          "57600",    "2",           "45",           "1",
          "C:\\SF\\", "TRUE",        "50",           "12",
          "34",       "3",           "-42",          "600",
          "FALSE",    "TRUE",        "TRUE",         "38400",
          "TRUE",     "7",           "200",          "3",
          "20",       "2",           "2000000",      "150000",
          "480",      "2200",        "555-555-0123", "SPRINGFIELD, USA",
          "5"};
}

class DropFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::vector<std::string>& lines) {
    sim.drive().Write(relative, mkbbs::JoinLines(lines));
  }
  // Both results are reset first, so a value left from an earlier load in the same test cannot
  // pass for one just read. The default directory has no trailing backslash; callers may give one.
  uint8_t Load(std::string_view directory = "C:\\SF") {
    record = {};
    source = {};
    return LoadDropFile(sim.machine().files(), directory, record, source);
  }

  sim::SimMachine sim;
  CallerRecord record;
  DropFileSource source;
};

TEST_F(DropFileTest, ReadsEveryLineOfTheSpitfireLayout) {
  Write("SF/SFDOORS.DAT", SpitfireLines());
  ASSERT_EQ(Load("C:\\SF"), kDropFileLoaded);
  EXPECT_EQ(source.dropFilePath, "C:\\SF\\SFDOORS.DAT");
  EXPECT_TRUE(source.dropFileIsSpitfire);
  EXPECT_EQ(record.userRecordNumber, 17);
  EXPECT_EQ(record.fullName, "JOHN SAMPLE");
  EXPECT_EQ(record.firstName, "JOHN");
  EXPECT_EQ(record.connectSpeed, 57600);  // does not fit 16 bits
  EXPECT_EQ(record.comPort, 2);
  EXPECT_EQ(record.minutesLeft, 45);
  EXPECT_EQ(record.bbsDirectory, "C:\\SF\\");
  EXPECT_TRUE(record.ansiGraphics);
  EXPECT_EQ(record.sfLine15, -42);
  EXPECT_EQ(record.timeCreditSeconds, 600);
  EXPECT_FALSE(record.sfLine17);
  EXPECT_TRUE(record.openAtConnectSpeed);
  EXPECT_EQ(record.maxPortSpeed, 38400);
  EXPECT_EQ(record.sfLine23, 200);
  EXPECT_EQ(record.nodeNumber, 3);
  EXPECT_EQ(record.maxDownloadBytesPerDay, 2000000);
  EXPECT_EQ(record.location, "SPRINGFIELD, USA");
  EXPECT_EQ(record.sfLine33, 5);
}

TEST_F(DropFileTest, TakesTheFirstNameFoundInOrder) {
  Write("SF/DOOR.SYS", std::vector<std::string>(52, "1"));
  // DOOR.SYS stays in place, so finding SFMESS.DAT shows that the order of names decides and not
  // mere presence. SFDOORS.DAT, added last, then wins over both.
  Write("SF/SFMESS.DAT", SpitfireLines());
  ASSERT_EQ(Load(), kDropFileLoaded);
  EXPECT_EQ(source.dropFilePath, "C:\\SF\\SFMESS.DAT");
  Write("SF/SFDOORS.DAT", SpitfireLines());
  ASSERT_EQ(Load("C:\\SF\\"), kDropFileLoaded);
  EXPECT_EQ(source.dropFilePath, "C:\\SF\\SFDOORS.DAT");
  EXPECT_EQ(Load("C:\\ELSEWHERE"), kNoDropFile);
}

TEST_F(DropFileTest, ConvertsFieldsByTheirRules) {
  struct Case {
    // Counted from 1 as in the layout, hence the - 1 where the lines are indexed.
    size_t line;
    std::string text;
    std::function<bool(const CallerRecord&)> holds;
  };
  // Numbers may have blanks around them and a plus sign, but a stray character or an embedded NUL
  // makes them 0. One that fits 32 bits is cut to its field, 70000 - 65536 = 4464 and 300 - 256 =
  // 44, while a longer one becomes 0. TRUE counts in either case but not behind a blank, and
  // strings are cut at their field's length. The literal with the NUL is in two pieces because
  // "\05" would be read as one octal escape.
  const Case cases[] = {
      {11, " 25 ", [](auto& r) { return r.securityLevel == 25; }},
      {11, "25x", [](auto& r) { return r.securityLevel == 0; }},
      {11, "70000", [](auto& r) { return r.securityLevel == 4464; }},  // low 16 bits
      {11, "99999999999", [](auto& r) { return r.securityLevel == 0; }},
      {11, "+7", [](auto& r) { return r.securityLevel == 7; }},
      {24, "300", [](auto& r) { return r.nodeNumber == 44; }},  // low 8 bits
      {10, "true", [](auto& r) { return r.ansiGraphics; }},
      {10, " TRUE", [](auto& r) { return !r.ansiGraphics; }},
      {2, std::string(40, 'N'), [](auto& r) { return r.fullName == std::string(30, 'N'); }},
      {31, "1-800-555-0123", [](auto& r) { return r.phoneNumber == "1-800-555-01"; }},
      {9, std::string(10000, 'D'), [](auto& r) { return r.bbsDirectory.size() == 255; }},
      {7,
       std::string("4\0"
                   "5",
                   3),
       [](auto& r) { return r.minutesLeft == 0; }},
  };
  for (const Case& c : cases) {
    // Each case starts from the valid file again, so only its own line can cause the result.
    std::vector<std::string> lines = SpitfireLines();
    lines[c.line - 1] = c.text;
    Write("SF/SFDOORS.DAT", lines);
    ASSERT_EQ(Load(), kDropFileLoaded) << c.line;
    EXPECT_TRUE(c.holds(record)) << "line " << c.line << ": " << c.text.substr(0, 20);
  }
}

TEST_F(DropFileTest, AShortSpitfireFileKeepsTheStartValuesOfItsMissingLines) {
  std::vector<std::string> lines = SpitfireLines();
  lines.resize(20);
  Write("SF/SFDOORS.DAT", lines);
  ASSERT_EQ(Load(), kDropFileLoaded);
  EXPECT_EQ(record.maxPortSpeed, 38400);
  EXPECT_FALSE(record.errorCorrecting);
  EXPECT_EQ(record.nodeNumber, 0);
  EXPECT_EQ(record.location, "");

  // An empty file is still a drop file: it loads and leaves the record at its start values, which
  // differs from kNoDropFile.
  sim.drive().Write("SF/SFDOORS.DAT", "");
  EXPECT_EQ(Load(), kDropFileLoaded);
  EXPECT_EQ(record, CallerRecord{});
}

TEST_F(DropFileTest, ReadsDoorSysInItsOwnUnits) {
  mkbbs::BbsOptions options;
  options.layout = mkbbs::DropLayout::kDoorSys;
  options.caller.fullName = "CHER";
  options.caller.connectSpeed = 115200;
  options.caller.comPort = 2;
  options.caller.ansiGraphics = false;
  options.caller.maxDownloadBytesPerDay = 500000;
  options.caller.timeCreditSeconds = 600;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  ASSERT_EQ(Load(tree.dropDirectory), kDropFileLoaded);
  EXPECT_FALSE(source.dropFileIsSpitfire);
  EXPECT_EQ(source.dropFilePath, "C:\\SF\\DOOR.SYS");
  EXPECT_EQ(source.linesAsRead.size(), 52u);
  EXPECT_EQ(record.comPort, 2);
  EXPECT_EQ(record.connectSpeed, 115200);
  EXPECT_FALSE(record.ansiGraphics);
  // The file holds thousands of bytes, so 500000 is stored as 500 and multiplied by 1000 again on
  // loading.
  EXPECT_EQ(record.maxDownloadBytesPerDay, 500 * 1000);
  EXPECT_EQ(record.downloadBytesToday, 150 * 1000);
  // This layout keeps the credit in whole minutes; 600 seconds are exactly 10 and survive the
  // round trip.
  EXPECT_EQ(record.timeCreditSeconds, 600);
  // A name of one word is its own first name.
  EXPECT_EQ(record.firstName, "CHER");
  EXPECT_EQ(record.bbsDirectory, tree.bbsDirectory);
  EXPECT_TRUE(record.errorCorrecting);
  EXPECT_EQ(record.nodeNumber, 1);
  EXPECT_EQ(record.totalDownloadKilobytes, 2200);
  EXPECT_EQ(record.minutesLeft, 60);
}

TEST_F(DropFileTest, SurvivesGarbage) {
  std::string garbage;
  // As 37 is odd, the sequence runs through all 256 byte values, among them NUL, CR and LF, before
  // it repeats. Only loading and the length limits are checked, since the contents have no
  // meaning.
  for (int i = 0; i < 70000; ++i) garbage += static_cast<char>((i * 37) % 256);
  for (const char* name : {"SF/SFDOORS.DAT", "SF2/DOOR.SYS"}) {
    sim.drive().Write(name, garbage);
  }
  EXPECT_EQ(Load("C:\\SF"), kDropFileLoaded);
  EXPECT_LE(record.bbsDirectory.size(), 255u);
  EXPECT_EQ(Load("C:\\SF2"), kDropFileLoaded);
  EXPECT_LE(record.fullName.size(), 30u);
}

class WriteBackTest : public DropFileTest {
 protected:
  // Reads a fixed place, so a test that checks the log has to point logFilePath at
  // C:\SF\CALLERS.TMP first.
  std::string LogText() { return sim.drive().Read("SF/CALLERS.TMP"); }
  DoorLog log{sim.machine()};
};

TEST_F(WriteBackTest, RewritesTheSpitfireLayoutByteForByte) {
  Write("SF/SFDOORS.DAT", SpitfireLines());
  ASSERT_EQ(Load(), kDropFileLoaded);
  log.logFilePath = "C:\\SF\\CALLERS.TMP";
  log.DebugMode = true;
  record.totalUploads += 2;
  record.downloadsToday = 5;
  record.timeCreditSeconds = -30;
  WriteBackDropFile(sim.machine().files(), record, source, log);

  std::vector<std::string> expected = SpitfireLines();
  expected[11] = "14";
  expected[15] = "-30";
  expected[25] = "5";
  EXPECT_EQ(sim.drive().Read("SF/SFDOORS.DAT"), mkbbs::JoinLines(expected));
  EXPECT_EQ(LogText(), "        \xF8  Preparing to update C:\\SF\\SFDOORS.DAT\r\n");
  // No working file may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(sim.root() / "SF" / "SFDOORS.$$$"));
  EXPECT_FALSE(std::filesystem::exists(sim.root() / "SF" / "SFDOORS.$$O"));
}

TEST_F(WriteBackTest, WritesTheTargetInBbsDirectoryUnderTheDropFilesName) {
  Write("DROP/SFFILE.DAT", SpitfireLines());
  ASSERT_EQ(Load("C:\\DROP"), kDropFileLoaded);
  // The target directory comes from the record and only the file name from the source, so the file
  // that was loaded stays untouched.
  record.bbsDirectory = "C:\\BBS\\";
  std::filesystem::create_directories(sim.root() / "BBS");
  WriteBackDropFile(sim.machine().files(), record, source, log);
  EXPECT_EQ(sim.drive().Read("BBS/SFFILE.DAT"), SpitfireDropFileText(record));
  EXPECT_EQ(sim.drive().Read("DROP/SFFILE.DAT"), mkbbs::JoinLines(SpitfireLines()));
}

TEST_F(WriteBackTest, KeepsDoorSysAsReadWithChangedCountersInItsUnits) {
  mkbbs::BbsOptions options;
  options.layout = mkbbs::DropLayout::kDoorSys;
  options.caller.connectSpeed = 57600;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  std::string before = sim.drive().Read("SF/DOOR.SYS");
  ASSERT_EQ(Load(tree.dropDirectory), kDropFileLoaded);

  // First a write-back without any change: converting to this layout's coarser units and back must
  // not alter a line.
  WriteBackDropFile(sim.machine().files(), record, source, log);
  EXPECT_EQ(sim.drive().Read("SF/DOOR.SYS"), before) << "nothing changed, nothing rewritten";

  std::vector<std::string> lines = source.linesAsRead;
  record.totalUploads += 1;              // line 28
  record.totalDownloads += 3;            // line 29
  // 150000 + 123456 = 273456 bytes are written as 273, the fraction dropped; likewise 150 seconds
  // become 2 minutes.
  record.downloadBytesToday += 123456;   // line 30, kilobytes of 1000
  record.timeCreditSeconds += 150;       // line 42, minutes
  record.downloadsToday += 3;            // line 47
  record.totalUploadKilobytes += 10;     // line 48
  record.totalDownloadKilobytes += 123;  // line 49
  WriteBackDropFile(sim.machine().files(), record, source, log);
  lines[27] = "13";
  lines[28] = "37";
  lines[29] = "273";
  lines[41] = "2";
  lines[46] = "5";
  lines[47] = "490";
  lines[48] = "2323";
  EXPECT_EQ(sim.drive().Read("SF/DOOR.SYS"), mkbbs::JoinLines(lines));
  EXPECT_EQ(lines[1], "57600");
}

TEST_F(WriteBackTest, AFailedStepIsLoggedAndTheOldFileStaysWhole) {
  Write("SF/SFDOORS.DAT", SpitfireLines());
  ASSERT_EQ(Load(), kDropFileLoaded);
  log.logFilePath = "C:\\SF\\CALLERS.TMP";
  record.totalUploads = 99;
  // The name another writer once used is taken: this one writes under its own.
  std::filesystem::create_directories(sim.root() / "SF" / "SFDOORS.$$$");
  WriteBackDropFile(sim.machine().files(), record, source, log);
  // Searched with its line ends, so that a 99 within another line does not match.
  EXPECT_NE(sim.drive().Read("SF/SFDOORS.DAT").find("\r\n99\r\n"), std::string::npos);
  EXPECT_EQ(LogText(), "");

  // A BBS directory that does not exist: nothing to replace, one line.
  record.bbsDirectory = "C:\\MISSING\\";
  // The log lies in C:\SF, apart from the missing target directory, so the failure can still be
  // reported.
  WriteBackDropFile(sim.machine().files(), record, source, log);
  EXPECT_EQ(LogText(), "        \x15  An Error Occurred rewriting SFDOORS.DAT\r\n");
}

// Line 9 names the directory the file goes back to. Without its backslash it
// gets one; a name that does not fit 79 characters would be cut into another
// file's name, so the write-back fails and the old file stays.
TEST_F(WriteBackTest, TheBbsDirectoryGetsItsBackslashAndATooLongTargetIsAFailedRewrite) {
  std::vector<std::string> lines = SpitfireLines();
  // The line itself goes back without a backslash, as read; only the path built from it gets one.
  lines[8] = "C:\\SF";
  Write("SF/SFDOORS.DAT", lines);
  ASSERT_EQ(Load(), kDropFileLoaded);
  log.logFilePath = "C:\\SF\\CALLERS.TMP";
  record.totalUploads = 99;
  WriteBackDropFile(sim.machine().files(), record, source, log);
  lines[11] = "99";
  EXPECT_EQ(sim.drive().Read("SF/SFDOORS.DAT"), mkbbs::JoinLines(lines));
  // The name that simply joining C:\SF and SFDOORS.DAT would give.
  EXPECT_FALSE(std::filesystem::exists(sim.root() / "SFSFDOORS.DAT"));
  EXPECT_EQ(LogText(), "");

  std::string deep = "SF/" + std::string(67, 'D');
  std::filesystem::create_directories(sim.root() / deep);
  // The directory alone fits, but 74 + 11 for SFDOORS.DAT makes 85, more than 79. It was created
  // above, so the length is the only reason to fail, and an empty directory shows that no file
  // with a shortened name was written.
  record.bbsDirectory = "C:\\SF\\" + std::string(67, 'D') + "\\";  // 74 characters
  ASSERT_EQ(record.bbsDirectory.size(), 74u);
  WriteBackDropFile(sim.machine().files(), record, source, log);
  EXPECT_EQ(LogText(), "        \x15  An Error Occurred rewriting SFDOORS.DAT\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(sim.root() / deep));
}

// The lines the door only carries belong to the BBS: they go back as they came,
// whether or not they fit the field the door reads them into.
TEST_F(WriteBackTest, EveryLineTheDoorDidNotChangeGoesBackExactlyAsRead) {
  // Values that would change if formatted from the record: by the conversion rules 300 would come
  // back as 44, and True as TRUE. Only the two counters raised below may differ, 12 + 1 = 13 and
  // 150000 + 1000 = 151000.
  std::vector<std::string> lines = SpitfireLines();
  lines[0] = "40000";  // wider than 16 bits
  lines[2] = " OPEN SESAME ";
  lines[7] = "abc";  // no number
  lines[13] = " 7 ";
  lines[14] = "99999999999";
  lines[16] = "yes";  // a flag other than TRUE
  lines[17] = "True";
  lines[20] = " TRUE";
  lines[21] = "300";  // wider than 8 bits
  lines[22] = "-1";
  lines[32] = "x";
  Write("SF/SFDOORS.DAT", lines);
  ASSERT_EQ(Load(), kDropFileLoaded);
  log.logFilePath = "C:\\SF\\CALLERS.TMP";
  record.totalUploads += 1;
  record.downloadBytesToday += 1000;
  WriteBackDropFile(sim.machine().files(), record, source, log);
  lines[11] = "13";
  lines[27] = "151000";
  EXPECT_EQ(sim.drive().Read("SF/SFDOORS.DAT"), mkbbs::JoinLines(lines));
}

// Nodes whose drop files name one BBS directory close at the same moment:
// every write-back goes under a name of its own, and a reader only ever sees
// one whole drop file.
TEST_F(WriteBackTest, ProcessesWritingBackIntoOneDirectoryNeverTearTheFile) {
  Write("SF/SFDOORS.DAT", SpitfireLines());
  ASSERT_EQ(Load(), kDropFileLoaded);
  // Read through the host's file system and not through a simulated machine, so the reader shares
  // no state with the writers.
  std::string hostFile = (sim.root() / "SF" / "SFDOORS.DAT").string();
  for (int writers : {2, 32}) {
    SCOPED_TRACE(::testing::Message() << writers << " writers");
    // Each content a reader may legally see: the file as this round finds it, then one text per
    // writer. The second round starts from whatever the first one left.
    std::set<std::string> whole = {sim.drive().Read("SF/SFDOORS.DAT")};
    for (int node = 0; node < writers; ++node) {
      CallerRecord theirs = record;
      // Values differ per writer, and location lengths run from 0 to 18, so a mix of two files is
      // unlikely to equal a whole one. The largest number, 1000 + 31 * 111 = 4441, fits 16 bits.
      theirs.totalUploads = static_cast<int16_t>(1000 + node * 111);
      theirs.location = std::string(static_cast<size_t>(node % 7) * 3, 'L');
      whole.insert(SpitfireWriteBackText(theirs, source));
    }
    std::vector<pid_t> children;
    for (int node = 0; node < writers; ++node) {
      pid_t child = fork();
      if (child == 0) {
        {  // scoped, so that the machine's temporary drive is removed before _exit
          sim::SimOptions options;
          // Each child gets a machine of its own whose drive C is the parent's directory, so the
          // processes meet only in the host files.
          options.machineFile = "[drives]\nC = " + sim.root().string() + "\n";
          sim::SimMachine own(options);
          DoorLog ownLog(own.machine());
          CallerRecord theirs = record;
          // Must be computed exactly as for the set above, or good files would be counted as torn.
          theirs.totalUploads = static_cast<int16_t>(1000 + node * 111);
          theirs.location = std::string(static_cast<size_t>(node % 7) * 3, 'L');
          for (int round = 0; round < 20; ++round) {
            WriteBackDropFile(own.machine().files(), theirs, source, ownLog);
          }
        }
        // Leaves without running the destructors of the objects inherited from the parent, whose
        // drive is still in use.
        _exit(0);
      }
      children.push_back(child);
    }
    int torn = 0;
    for (bool running = true; running;) {
      std::ifstream in(hostFile, std::ios::binary);
      std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A moment without the file counts too: a failed open reads as an empty string, which is not
      // in the set.
      if (whole.count(seen) == 0) ++torn;
      running = false;
      // WNOHANG returns 0 while a child still runs. One already collected gives -1 and counts as
      // ended, and |= asks every child on each pass.
      for (pid_t child : children) running |= waitpid(child, nullptr, WNOHANG) == 0;
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(whole.count(sim.drive().Read("SF/SFDOORS.DAT")), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(sim.root() / "SF")) {
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
  }
}

TEST_F(WriteBackTest, AFullDiskKeepsTheOldFileAndLeavesNoPartialOneBehind) {
  for (mkbbs::DropLayout layout : {mkbbs::DropLayout::kSpitfire, mkbbs::DropLayout::kDoorSys}) {
    sim::SimMachine machine;
    mkbbs::BbsOptions options;
    options.layout = layout;
    mkbbs::BbsTree tree = sim::BuildBbs(machine, options);
    std::string before = machine.drive().Read("SF/" + tree.dropFileName);
    CallerRecord caller;
    DropFileSource from;
    ASSERT_EQ(LoadDropFile(machine.machine().files(), tree.dropDirectory, caller, from),
              kDropFileLoaded);
    DoorLog doorLog(machine.machine());
    doorLog.logFilePath = "C:\\SF\\CALLERS.TMP";
    // Needed for DOOR.SYS, where a record without changes leads to no rewriting and so to no
    // failure.
    caller.totalUploads += 1;
    {
      sim::DiskFullAt diskFull(100);  // room for the log line, not for a drop file
      WriteBackDropFile(machine.machine().files(), caller, from, doorLog);
    }
    // The old file is compared after the failed attempt, so it must not have been shortened or
    // removed before the new one was complete.
    EXPECT_EQ(machine.drive().Read("SF/" + tree.dropFileName), before);
    // A failure while writing the text says "appending", unlike the "rewriting" logged for a
    // target that cannot be used. The line takes about 50 bytes, within the 100 allowed.
    EXPECT_EQ(machine.drive().Read("SF/CALLERS.TMP"),
              "        \x15  An Error Occurred appending " + tree.dropFileName + "\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(machine.root() / "SF")) {
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
  }
}

TEST(SpitfireDropFileText, WritesNumbersBooleansAndStringsAsTheLayoutSays) {
  CallerRecord record;
  record.comPort = 1;
  record.ansiGraphics = true;
  // The largest value of an 8-bit field has to come out as digits, not as a single character.
  record.sfLine22 = 255;
  record.userRecordNumber = -1;
  std::string text = SpitfireDropFileText(record);
  std::vector<std::string> lines;
  // Splits at CR LF and relies on the last line having one as well.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0], "-1");
  EXPECT_EQ(lines[5], "1");
  EXPECT_EQ(lines[9], "TRUE");
  EXPECT_EQ(lines[16], "FALSE");
  EXPECT_EQ(lines[21], "255");
  // An empty string still takes up its line, otherwise the lines after it would move up and be
  // read into the wrong fields.
  EXPECT_EQ(lines[1], "");
}

}  // namespace
}  // namespace bbs
