/*
 * Covers the names built from the node number and the handling of the node's work directory. The
 * name functions are compared as plain text, while the directory functions run on a simulated
 * drive and are checked through the host files beneath it. Together the tests keep one rule:
 * preparing a directory deletes nothing, and leftovers are moved to a kept folder without
 * replacing what is there.
 */
#include "run/work_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sim_machine.h"

namespace run {
namespace {

// Two digits are a minimum width, not a fixed one: 5 becomes 05, while 123 and 255, the largest
// node a byte can hold, keep all three.
TEST(WorkDirectoryFor, TheNodeNumberHasAtLeastTwoDigits) {
  const struct {
    uint8_t node;
    const char* expected;
  } cases[] = {
      {0, "C:\\DOOR\\TDLTR00.WRK"},    {5, "C:\\DOOR\\TDLTR05.WRK"},
      {7, "C:\\DOOR\\TDLTR07.WRK"},    {10, "C:\\DOOR\\TDLTR10.WRK"},
      {12, "C:\\DOOR\\TDLTR12.WRK"},   {123, "C:\\DOOR\\TDLTR123.WRK"},
      {255, "C:\\DOOR\\TDLTR255.WRK"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(WorkDirectoryFor("C:\\DOOR\\", test.node), test.expected);
  }
}

TEST(NodeFiles, TheSendListAndTheSwapFileCarryTheNodeNumber) {
  EXPECT_EQ(SendListFor("C:\\DOOR\\", 3), "C:\\DOOR\\FILES03.2GO");
  EXPECT_EQ(SendListFor("C:\\DOOR\\", 123), "C:\\DOOR\\FILES123.2GO");
  const struct {
    const char* temp;
    const char* tmp;
    uint8_t node;
    const char* name;
  } cases[] = {
      {"C:\\TMP", "D:\\OTHER", 1, "C:\\TMP\\TDLTR01.SWP"},
      {"C:\\", "", 12, "C:\\TDLTR12.SWP"},
      {"", "D:\\SWAP\\", 123, "D:\\SWAP\\TDLTR123.SWP"},
      {"", "", 7, "TDLTR07.SWP"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(SwapFileFor(test.temp, test.tmp, test.node), test.name)
        << test.temp << "|" << test.tmp;
  }
}

TEST(PrepareWorkDirectory, CreatesItAndLeavesWhatAnEarlierRunLeft) {
  sim::SimMachine sim;
  pc::dos::FileSystem& files = sim.machine().files();
  PrepareWorkDirectory(files, "C:\\TDLTR01.WRK");
  ASSERT_TRUE(std::filesystem::is_directory(sim.root() / "TDLTR01.WRK"));
  sim.drive().Write("TDLTR01.WRK/GAME.ZIP", "left by a transfer");
  // The second call meets a directory that already exists and must leave the file in it alone.
  PrepareWorkDirectory(files, "C:\\TDLTR01.WRK");
  EXPECT_EQ(sim.drive().Read("TDLTR01.WRK/GAME.ZIP"), "left by a transfer");
}

// What a killed run left is the SysOp's, never deleted and never put over
// anything already kept: files under long names, hidden staging directories.
TEST(KeepLeftovers, MovesEverythingIntoTheKeptFolderAndNotesEach) {
  sim::SimMachine sim;
  pc::dos::FileSystem& files = sim.machine().files();
  bbs::DoorLog log(sim.machine());
  log.logFilePath = "C:\\CALLERS.TMP";
  sim.drive().Write("TDLTR01.WRK/GAME.ZIP", "left by a transfer");
  sim.drive().Write("TDLTR01.WRK/a long host name.txt", "seen under an alias");
  sim.drive().Write("TDLTR01.WRK/.hslink-4711/PART.BIN", "staged");
  // Occupies the name in advance, so the leftover GAME.ZIP must become GAME.ZIP.1.
  sim.drive().Write("KEPT/GAME.ZIP", "kept before");
  std::filesystem::create_directories(sim.root() / "SYS");

  // The count is of top-level entries: two files and one directory. PART.BIN moves along inside
  // its directory and is not counted itself.
  EXPECT_EQ(KeepLeftovers(files, "C:\\TDLTR01.WRK", "C:\\KEPT\\", {log, "C:\\SYS\\", 1}), 3);

  std::filesystem::path work = sim.root() / "TDLTR01.WRK";
  EXPECT_TRUE(std::filesystem::is_directory(work));
  EXPECT_TRUE(std::filesystem::is_empty(work));
  EXPECT_EQ(sim.drive().Read("KEPT/GAME.ZIP"), "kept before");
  EXPECT_EQ(sim.drive().Read("KEPT/GAME.ZIP.1"), "left by a transfer");
  EXPECT_EQ(sim.drive().Read("KEPT/a long host name.txt"), "seen under an alias");
  EXPECT_EQ(sim.drive().Read("KEPT/.hslink-4711/PART.BIN"), "staged");
  std::string notes = sim.drive().Read("SYS/HEYSYSOP.LOG");
  EXPECT_NE(notes.find("NODE 1...\r\n  Tandrel kept GAME.ZIP for the SysOp (left by an earlier "
                       "run):\r\n  18 bytes, "),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find(", now C:\\KEPT\\GAME.ZIP.1\r\n\r\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("kept .hslink-4711 for the SysOp"), std::string::npos) << notes;
  // The directory is noted with the size of what it holds, the six bytes of "staged".
  EXPECT_NE(notes.find("6 bytes"), std::string::npos) << notes;
}

TEST(DeleteNormalFiles, AMissingDirectoryIsNoErrorAndMakesNothing) {
  sim::SimMachine sim;
  // Stands in the root to show that a missing directory does not make the deletion fall on some
  // other one.
  sim.drive().Write("KEEP.TXT", "kept");
  DeleteNormalFiles(sim.machine().files(), "C:\\NOWHERE");
  EXPECT_FALSE(std::filesystem::exists(sim.root() / "NOWHERE"));
  EXPECT_EQ(sim.drive().Read("KEEP.TXT"), "kept");
}

}  // namespace
}  // namespace run
