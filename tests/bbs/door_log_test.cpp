/*
 * Checks the log's line format, the choice of its file, the SysOp note block and appending from
 * several processes at once. The fixture points a DoorLog at a file on a simulated machine's
 * drive, and the tests compare that file's bytes with the expected text. Where no log file can be
 * made, only the returned code tells of the failure, so that is what gets tested.
 */
#include "bbs/door_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "sim_machine.h"

namespace bbs {
namespace {

class DoorLogTest : public ::testing::Test {
 protected:
  DoorLogTest() { log.logFilePath = "C:\\SF\\CALLERS.TMP"; }
  std::string LogText() { return sim.drive().Read("SF/CALLERS.TMP"); }

  static sim::SimOptions Options() {
    sim::SimOptions options;
    // Fixed so that the note block's 03-07-94 is predictable.
    options.date = {7, 3, 1994, 1};
    return options;
  }
  // Declared before log, which is built on this machine and has to be destroyed first.
  sim::SimMachine sim{Options()};
  DoorLog log{sim.machine()};
};

TEST_F(DoorLogTest, WritesEightBlanksAndAtMostEightyCharacters) {
  // The log creates its file but not the directory, so SF has to exist.
  std::filesystem::create_directories(sim.root() / "SF");
  EXPECT_EQ(log.WriteLogLine("JOHN opened Tandrel"), pc::dos::kOk);  // creates the file
  EXPECT_EQ(log.WriteLogLine(kEventMarker, "  HS/Link completed"), pc::dos::kOk);
  log.WriteLogLine(std::string(100, 'x'));
  log.WriteDebugLine("  hidden without /DEBUG");
  log.DebugMode = true;
  log.WriteDebugLine("  shown");
  // The 100 x's are cut to 80, not counting the eight blanks in front.
  EXPECT_EQ(LogText(),
            "        JOHN opened Tandrel\r\n"
            "        \xE8  HS/Link completed\r\n"
            "        " +
                std::string(80, 'x') +
                "\r\n"
                "        \xF8  shown\r\n");
}

TEST_F(DoorLogTest, LosesALineSilentlyWhenTheLogCannotBeMade) {
  log.logFilePath = "C:\\NO\\SUCH\\DIR\\LOG.TXT";
  EXPECT_NE(log.WriteLogLine("lost"), pc::dos::kOk);
  log.logFilePath.clear();  // before start-up has fixed it
  EXPECT_NE(log.WriteLogLine("lost"), pc::dos::kOk);
}

TEST(DoorLogFileFor, UsesCallersTmpInTheBbsDirectoryOnlyForTheDefault) {
  EXPECT_EQ(DoorLogFileFor("CALLERS.TMP", "C:\\SF\\"), "C:\\SF\\CALLERS.TMP");
  EXPECT_EQ(DoorLogFileFor("C:\\LOGS\\DOOR.LOG", "C:\\SF\\"), "C:\\LOGS\\DOOR.LOG");
  EXPECT_EQ(DoorLogFileFor("C:\\SF\\CALLERS.TMP", "C:\\SF\\"), "C:\\SF\\CALLERS.TMP");
}

TEST_F(DoorLogTest, AppendsTheSysOpNoteBlock) {
  sim.drive().Write("SYS/HEYSYSOP.LOG", "earlier\r\n");
  // Given without a trailing backslash, the directory still has to lead to C:\SYS\HEYSYSOP.LOG.
  log.WriteSysOpNote("C:\\SYS", 3, "JOHN SAMPLE", {"NOTE.TXT", 512, "\\for the sysop"});
  EXPECT_EQ(sim.drive().Read("SYS/HEYSYSOP.LOG"),
            "earlier\r\n"
            "NODE 3...\r\n"
            "  Tandrel private upload from JOHN SAMPLE on 03-07-94 for SysOp only!\r\n"
            "  NOTE.TXT          512  03-07-94  \\for the sysop\r\n"
            "\r\n");

  std::filesystem::create_directories(sim.root() / "SF");
  log.WriteSysOpNote("C:\\MISSING\\", 3, "JOHN SAMPLE", {"NOTE.TXT", 512, "\\x"});
  EXPECT_EQ(LogText(), "        \xF0  An error occurred writing to HEYSYSOP.LOG\r\n");
}

// Several nodes append to one log at once: every line arrives whole, once.
TEST_F(DoorLogTest, ConcurrentNodesNeitherLoseNorTearLines) {
  constexpr int kNodes = 6, kLines = 300;
  sim.drive().Write("SF/CALLERS.TMP", "");
  std::vector<pid_t> children;
  for (int node = 0; node < kNodes; ++node) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int line = 0; line < kLines; ++line) {
        // Lengths vary so that a torn or interleaved line shows.
        std::string text = "node " + std::to_string(node) + " line " + std::to_string(line) + " " +
                           std::string(static_cast<size_t>(line % 60), 'a' + node);
        log.WriteLogLine(kEventMarker, text);
      }
      // _exit skips the destructors, so a child does not remove the drive it shares with the
      // parent.
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream lines(LogText());
  std::set<std::pair<int, int>> seen;
  std::string line;
  while (std::getline(lines, line)) {
    int node = -1, number = -1;
    // Blanks in a sscanf format match any amount of white space, so this only extracts the
    // numbers; the exact comparison below checks the rest.
    ASSERT_EQ(std::sscanf(line.c_str(), "        \xE8node %d line %d", &node, &number), 2) << line;
    std::string expected = "        \xE8node " + std::to_string(node) + " line " +
                           std::to_string(number) + " " +
                           std::string(static_cast<size_t>(number % 60), 'a' + node) + "\r";
    ASSERT_EQ(line, expected);
    EXPECT_TRUE(seen.insert({node, number}).second) << line;
  }
  // With duplicates ruled out, 6 * 300 = 1800 distinct pairs mean that no line was lost.
  EXPECT_EQ(seen.size(), size_t{kNodes * kLines});
}

}  // namespace
}  // namespace bbs
