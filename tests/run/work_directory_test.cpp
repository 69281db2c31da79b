#include "run/work_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sim_machine.h"

namespace run {
namespace {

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

TEST(PrepareWorkDirectory, CreatesItThenEmptiesItOfNormalFilesOnTheNextRun) {
  sim::SimMachine sim;
  pc::dos::FileSystem& files = sim.machine().files();
  PrepareWorkDirectory(files, "C:\\TDLTR01.WRK");
  ASSERT_TRUE(std::filesystem::is_directory(sim.root() / "TDLTR01.WRK"));

  sim.drive().Write("TDLTR01.WRK/GAME.ZIP", "left by a transfer");
  sim.drive().Write("TDLTR01.WRK/a long host name.txt", "seen under an alias");
  sim.drive().Write("TDLTR01.WRK/SUB/KEEP.TXT", "inside a directory");
  PrepareWorkDirectory(files, "C:\\TDLTR01.WRK");

  std::filesystem::path work = sim.root() / "TDLTR01.WRK";
  EXPECT_TRUE(std::filesystem::is_directory(work));
  EXPECT_FALSE(std::filesystem::exists(work / "GAME.ZIP"));
  EXPECT_FALSE(std::filesystem::exists(work / "a long host name.txt"));
  EXPECT_TRUE(std::filesystem::exists(work / "SUB" / "KEEP.TXT"));
}

TEST(DeleteNormalFiles, AMissingDirectoryIsNoError) {
  sim::SimMachine sim;
  DeleteNormalFiles(sim.machine().files(), "C:\\NOWHERE");
}

}  // namespace
}  // namespace run
