/*
 * Checks the loading of the BBS's file areas into a table, whose strings live in a separate fixed
 * heap, and the directory list written for the duplicate check. Most tests generate a BBS tree on
 * a simulated machine, change one thing in it or in the load request, and compare the table, the
 * list file or the abort reason. The list's replacement is also tried with real processes writing
 * while the test reads. The last suite holds a lock on the area file and lets simulated time
 * decide whether the load succeeds.
 */
#include "bbs/file_areas.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bbs_fixture.h"
#include "format/fixed_heap.h"
#include "locking_process.h"
#include "mkbbs/binary_records.h"

namespace bbs {
namespace {

class FileAreasTest : public ::testing::Test {
 protected:
  // Fields not set here keep the defaults of FileAreaLoad, under which the directory list is
  // written.
  FileAreaLoad LoadFor(const mkbbs::BbsTree& tree, int16_t securityLevel = 50) {
    FileAreaLoad load;
    load.bbsDirectory = tree.bbsDirectory;
    load.securityLevel = securityLevel;
    load.doorDirectory = tree.doorDirectory;
    return load;
  }
  term::AbortRequest Load(const FileAreaLoad& load) {
    return LoadFileAreas(access, load, heap, table);
  }
  // The table's strings can be read only through the heap they were loaded into, so this works for
  // loads made with the fixture's own heap.
  std::string Directory(int number) { return table.area(number).directory.Read(heap); }

  sim::SimMachine sim;
  SharedAccess access{sim.machine()};
  format::FixedHeap heap{1 << 20};
  FileAreaTable table;
};

TEST_F(FileAreasTest, LoadsEveryAreaOfAGeneratedTree) {
  mkbbs::BbsOptions options;
  options.areas = 9;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  ASSERT_EQ(Load(LoadFor(tree)), std::nullopt);
  ASSERT_EQ(table.areaCount, 9);
  for (const mkbbs::GeneratedArea& area : tree.areas) {
    const FileArea& loaded = table.area(area.number);
    EXPECT_EQ(loaded.directory.Read(heap), area.directory) << area.number;
    EXPECT_EQ(loaded.name.Read(heap), area.fields.name);
    EXPECT_EQ(loaded.listingKind, area.fields.listingKind);
    EXPECT_EQ(loaded.listVisibleToAll != 0, area.fields.visibleToAll);
    // The caller has LoadFor's default level of 50: an exact area needs that very level, another
    // area that level or lower.
    EXPECT_EQ(loaded.accessible, area.fields.exactLevel ? area.fields.accessLevel == 50
                                                        : area.fields.accessLevel <= 50);
  }
  EXPECT_EQ(access.openMode(), 0x02);  // the default again
}

TEST_F(FileAreasTest, AccessFollowsTheLevelRule) {
  struct Case {
    int16_t level;
    bool exact;
    int16_t caller;
    bool accessible;
  };
  // Without the exact flag the caller's level must be at least the area's; with it the two must be
  // equal. Levels are signed, so an area at -5 admits a caller at 0 but not one at -6.
  const Case cases[] = {
      {20, false, 20, true}, {20, false, 100, true}, {20, false, 19, false},
      {20, true, 20, true},  {20, true, 100, false}, {20, true, 19, false},
      {-5, false, -5, true}, {-5, false, -6, false}, {-5, false, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaAccessible(c.level, c.exact, c.caller), c.accessible)
        << c.level << (c.exact ? " exact " : " ") << c.caller;
  }
}

TEST_F(FileAreasTest, SixHundredRecordsLoadTheFirstFiveHundred) {
  mkbbs::BbsOptions options;
  options.areas = 600;
  options.filesPerArea = 0;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  ASSERT_EQ(Load(LoadFor(tree)), std::nullopt);
  // The records past 500 are dropped without making the load fail.
  EXPECT_EQ(table.areaCount, 500);
  // Areas are numbered from 1 but the generated vector from 0, so area 500 is element 499.
  EXPECT_EQ(Directory(500), tree.areas[499].directory);
  std::string list = sim.drive().Read("DOORS/TANDREL/FILEDIRS.LIS");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 500);
}

TEST_F(FileAreasTest, DirectoryListDependsOnDupeCheck) {
  mkbbs::BbsTree tree = sim::BuildBbs(sim);
  FileAreaLoad load = LoadFor(tree, -100);  // sees no area, yet every one is listed
  // The run without the check has to come first, because it expects that no list file exists yet.
  load.dupeCheck = false;
  ASSERT_EQ(Load(load), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(sim.root() / "DOORS/TANDREL/FILEDIRS.LIS"));
  EXPECT_EQ(table.duplicateCheckOption, "");

  load.dupeCheck = true;
  ASSERT_EQ(Load(load), std::nullopt);
  std::string expected;
  for (const auto& area : tree.areas) expected += area.directory + "\r\n";
  EXPECT_EQ(sim.drive().Read("DOORS/TANDREL/FILEDIRS.LIS"), expected);
  // The option begins with its own space, and the path follows -N directly.
  EXPECT_EQ(table.duplicateCheckOption, " -NOC:\\DOORS\\TANDREL\\FILEDIRS.LIS");
}

// Other nodes' transfer programs read the list while a node starts, and on
// a full disk the old list must stay whole: the new one is written beside
// and renamed into place.
TEST_F(FileAreasTest, TheListIsReplacedWholeOrNotAtAll) {
  mkbbs::BbsOptions options;
  options.areas = 120;
  options.filesPerArea = 0;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  ASSERT_EQ(Load(LoadFor(tree)), std::nullopt);
  const std::string list = sim.drive().Read("DOORS/TANDREL/FILEDIRS.LIS");
  // The list must be longer than the 1000 bytes at which the disk fills below, or that write would
  // not be cut off partway.
  ASSERT_GT(list.size(), 2000u);
  std::filesystem::path host = sim.root() / "DOORS/TANDREL/FILEDIRS.LIS";
  // The new list is written under the extension .$$$; a file of that kind still there means a
  // write neither finished nor cleaned up.
  auto NoReplacementLeft = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(host.parent_path())) {
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
  };

  {
    // The full disk lasts only for this block, so the later reads and the node processes are not
    // affected by it.
    sim::DiskFullAt diskFull(1000);
    EXPECT_EQ(WriteDirectoryList(sim.machine().files(), tree.doorDirectory, heap, table),
              term::kDownloadListingFailed);
  }
  EXPECT_EQ(sim.drive().Read("DOORS/TANDREL/FILEDIRS.LIS"), list);
  NoReplacementLeft();

  std::vector<pid_t> nodes;
  for (int node = 0; node < 32; ++node) {
    pid_t child = fork();
    if (child == 0) {
      {  // scoped, so that the machine's temporary drive is removed before _exit
        sim::SimOptions own;
        // Each child gets a machine of its own whose drive C is the parent's directory, so all 32
        // replace the same host file.
        own.machineFile = "[drives]\nC = " + sim.root().string() + "\n";
        sim::SimMachine machine(own);
        for (int start = 0; start < 10; ++start) {
          // The heap and table are the child's copies from the fork, so each write produces the
          // same list. The result is not checked here, since a failed expectation in a child would
          // not reach the parent's test result.
          WriteDirectoryList(machine.machine().files(), tree.doorDirectory, heap, table);
        }
      }
      // Ends the child at once; returning would let it carry on with the rest of the test run as a
      // second copy.
      _exit(0);
    }
    nodes.push_back(child);
  }
  // Since every writer produces identical text, a read that differs from it caught a partial list.
  // A list missing for a moment reads as an empty string and counts as well.
  int notWhole = 0;
  for (bool running = true; running;) {
    std::ifstream in(host, std::ios::binary);
    std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (seen != list) ++notWhole;
    running = false;
    // With WNOHANG, waitpid gives 0 only while the child still runs; it gives the child's id once
    // at its end and -1 afterwards. The |= polls each child in every round, and the loop reads on
    // until none is left.
    for (pid_t child : nodes) running |= waitpid(child, nullptr, WNOHANG) == 0;
  }
  for (pid_t child : nodes) waitpid(child, nullptr, 0);
  EXPECT_EQ(notWhole, 0);
  EXPECT_EQ(sim.drive().Read("DOORS/TANDREL/FILEDIRS.LIS"), list);
  NoReplacementLeft();
}

TEST_F(FileAreasTest, FailuresNameTheAbortReason) {
  mkbbs::BbsTree tree = sim::BuildBbs(sim);
  FileAreaLoad load = LoadFor(tree);

  // The areas themselves can be read; it is the list that has nowhere to go.
  load.doorDirectory = "C:\\NO\\SUCH\\";
  EXPECT_EQ(Load(load), term::kDirectoryListingFailed);

  load = LoadFor(tree);
  // The carrier matters only to a caller who is not local. The same request succeeds below once
  // the carrier is reported present, so nothing else in it causes the failure.
  load.localMode = false;
  load.carrierDetect = [] { return false; };
  EXPECT_EQ(Load(load), term::kCarrierLost);
  load.carrierDetect = [] { return true; };
  EXPECT_EQ(Load(load), std::nullopt);

  // An empty area file is refused with the same reason as a missing one.
  sim.drive().Write("SF/SFFAREA.DAT", "");
  EXPECT_EQ(Load(LoadFor(tree)), term::kFileAreasUnreadable);
  std::filesystem::remove(sim.root() / "SF/SFFAREA.DAT");
  EXPECT_EQ(Load(LoadFor(tree)), term::kFileAreasUnreadable);
}

TEST_F(FileAreasTest, AreasWhoseStringsDoNotFitStayWithEmptyStrings) {
  mkbbs::BbsOptions options;
  options.areas = 40;
  mkbbs::BbsTree tree = sim::BuildBbs(sim, options);
  // 600 bytes hold the strings of the first areas but not of all 40. The load still succeeds and
  // counts every area; those that came too late have empty strings but keep their other fields.
  format::FixedHeap small(600);
  ASSERT_EQ(LoadFileAreas(access, LoadFor(tree), small, table), std::nullopt);
  EXPECT_EQ(table.areaCount, 40);
  EXPECT_EQ(table.area(1).directory.Read(small), tree.areas[0].directory);
  EXPECT_EQ(table.area(40).directory.Read(small), "");
  EXPECT_EQ(table.area(40).name.Read(small), "");
  EXPECT_EQ(table.area(40).listingKind, tree.areas[39].fields.listingKind);
}

TEST_F(FileAreasTest, DecodesRecordsWithGarbageInside) {
  std::array<uint8_t, kAreaRecordSize> bytes;
  // Every length byte now claims 255 characters, and the decoder must cut each string to its
  // field: 40 for the name and 121 for the directory. The level's two bytes read as -1.
  bytes.fill(0xFF);
  AreaRecord record = DecodeAreaRecord(bytes);
  EXPECT_EQ(record.accessLevel, -1);
  EXPECT_EQ(record.name.size(), 40u);
  EXPECT_EQ(record.directory.size(), 121u);
  // A file whose size is not a whole number of records: the part is not an area.
  mkbbs::BbsTree tree = sim::BuildBbs(sim);
  std::string areas = sim.drive().Read("SF/SFFAREA.DAT");
  sim.drive().Write("SF/SFFAREA.DAT", areas + std::string(100, '\xFF'));
  ASSERT_EQ(Load(LoadFor(tree)), std::nullopt);
  EXPECT_EQ(table.areaCount, tree.areas.size());
}

// A BBS node holds a lock on the first area record; the door retries for up
// to ten seconds of the machine's clock.
class LockedAreaFileTest : public FileAreasTest,
                           public ::testing::WithParamInterface<std::pair<double, bool>> {};

TEST_P(LockedAreaFileTest, ReadsWhenTheLockGoesWithinTenSeconds) {
  auto [holdSeconds, loads] = GetParam();
  mkbbs::BbsTree tree = sim::BuildBbs(sim);
  sim::LockingProcess holder((sim.root() / "SF/SFFAREA.DAT").string(), 0, kAreaRecordSize);
  ASSERT_TRUE(holder.locked());
  uint32_t start = sim.clock().Ticks();
  // The PC clock ticks about 18.2 times a second, so 9 seconds are about 164 ticks and 11 seconds
  // about 200.
  uint32_t holdTicks = static_cast<uint32_t>(sim::TicksIn(holdSeconds));
  // Load does not return while it retries, so the lock has to be released from inside the
  // simulation, as its clock reaches the chosen tick.
  sim.machine().AddSimulationStep([&] {
    if (holder.held() && sim.clock().Ticks() - start >= holdTicks) holder.Release();
  });
  term::AbortRequest result = Load(LoadFor(tree));
  // 182 ticks are about ten seconds. A lock held for 9 seconds must be waited out, while one held
  // for 11 is given up on at the limit, before its release.
  EXPECT_GE(sim.clock().Ticks() - start, std::min(holdTicks, 182u));
  if (loads) {
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(table.areaCount, tree.areas.size());
  } else {
    EXPECT_EQ(result, term::kFileAreasUnreadable);
  }
}

// One hold on each side of the ten-second limit.
INSTANTIATE_TEST_SUITE_P(HeldFor, LockedAreaFileTest,
                         ::testing::Values(std::pair{9.0, true}, std::pair{11.0, false}));

}  // namespace
}  // namespace bbs
