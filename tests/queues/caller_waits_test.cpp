#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "queue_door.h"
#include "queues/caller_keys.h"
#include "queues/dialogues.h"
#include "queues/file_lists.h"

namespace queues {
namespace {

using testing::QueueDoor;

// The pause after "Press any key" lasts its limit in clock ticks when no
// key comes, and ends at once when one does.
TEST(CallerWaits, EachPressAnyKeyWaitsItsTicks) {
  const struct {
    const char* name;
    std::function<void(QueueFloor&)> prepare;
    std::function<void(QueueFloor&)> body;
    uint32_t ticks;
    uint32_t slack;  // the 60 s wait meets the first inactivity warning's bells
  } cases[] = {
      {"3 s", {}, ListDownloadQueue, 55, 2},
      {"10 s", [](QueueFloor& floor) { floor.state.dailyFileLimit = 0; }, SelectFilesForDownload,
       182, 2},
      {"15 s",
       [](QueueFloor& floor) {
         floor.state.TimeLeftTimer.StartSeconds(floor.machine.clock().Ticks(), 100);
       },
       SelectFilesForDownload, 273, 2},
      {"60 s", {}, [](QueueFloor& floor) { ShowAreaListing(floor, 1); }, 1092, 40},
  };
  for (const auto& c : cases) {
    QueueDoor door;
    door.bbs.WriteHost(door.bbs.tree().areas[0].listingPath, "ONE LINE\r\n");
    door.prepare = c.prepare;
    door.Run(c.body);
    // The line's timed read may end a tick late, never early.
    EXPECT_GE(door.ticks, c.ticks) << c.name;
    EXPECT_LE(door.ticks, c.ticks + c.slack) << c.name;

    QueueDoor answered;
    answered.bbs.WriteHost(answered.bbs.tree().areas[0].listingPath, "ONE LINE\r\n");
    answered.prepare = c.prepare;
    answered.Script({{"Press any key to continue....", "x"}});
    answered.Run(c.body);
    EXPECT_LT(answered.ticks, 10u) << c.name;
  }
}

TEST(CallerWaits, SilenceAtTheMorePromptEndsTheDoor) {
  QueueDoor door;
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "LINE\r\n";
  door.bbs.WriteHost(door.bbs.tree().areas[0].listingPath, lines);
  EXPECT_EQ(door.Run([](QueueFloor& floor) { ShowAreaListing(floor, 1); }), 1);
  EXPECT_NE(door.bbs.Log().find("Keyboard inactivity timout exceeded.  Aborting!!!"),
            std::string::npos)
      << door.bbs.Log();
}

}  // namespace
}  // namespace queues
