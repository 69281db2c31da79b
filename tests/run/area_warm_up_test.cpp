// The run reads the areas' indexes ahead while the door waits at its menu.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "door_fixture.h"
#include "pc/dos/directory_index.h"
#include "scripted_console.h"

namespace run {
namespace {

using testing::DoorFixture;

bool Kept(const std::string& hostDirectory) {
  auto status = pc::dos::StatusOfDirectory(hostDirectory);
  return status && pc::dos::KeptIndexOf(hostDirectory, *status) != nullptr;
}

TEST(AreaWarmUp, WhileTheDoorWaitsAtItsMenuEveryAreasIndexIsReadAhead) {
  mkbbs::BbsOptions options;
  options.areas = 4;
  DoorFixture bbs(options);
  std::vector<std::string> directories;
  for (const mkbbs::GeneratedArea& area : bbs.tree().areas) {
    // As a look-up names it: without the closing slash.
    directories.push_back(bbs.Host(area.directory).parent_path().string());
    // Long unchanged, as a BBS's areas are: their indexes are kept.
    timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, directories.back().c_str(), old, 0), 0);
  }
  pc::dos::ForgetKeptIndexes();
  bool keptAtTheMenu = false;
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("")).AfterSeconds(1, sim::Typed("q"));
  bbs.machine().AddSimulationStep([&] {
    if (!keptAtTheMenu && bbs.Screen().Contains("Enter Command")) {
      keptAtTheMenu = std::all_of(directories.begin(), directories.end(), Kept);
    }
  });
  EXPECT_EQ(bbs.Run(), 0);
  EXPECT_TRUE(keptAtTheMenu);
  pc::dos::ForgetKeptIndexes();
}

}  // namespace
}  // namespace run
