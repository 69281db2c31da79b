#include <gtest/gtest.h>

#include <string>

#include "scripted_child.h"
#include "scripted_console.h"
#include "transfer/transfer_sequence.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::PlainCaller;

constexpr char kUploads[] = "C:\\FILES\\UPLOADS\\";

// The door as the program builds it: its own swap executor, and the
// simulated machine's scripted child where the transfer program would run.
struct DoorWithExecutor {
  explicit DoorWithExecutor(mkbbs::BbsOptions options = PlainCaller())
      : bbs(std::move(options)), child(bbs.machine()) {
    bbs.upper.floors = [](run::DoorState& state, pc::Machine& machine, run::DoorServices& door) {
      run::Floors floors;
      floors.transfer = std::make_unique<TransferSequence>(state, machine, door);
      return floors;
    };
    bbs.WriteHost("C:\\BIN\\HSLINK.EXE", "");
    std::filesystem::permissions(bbs.Host("C:\\BIN\\HSLINK.EXE"),
                                 std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }
  run::testing::DoorFixture bbs;
  sim::ScriptedChild child;
};

void ScriptTransfer(sim::ScriptedConsole& console, bool statistics,
                    const std::string& description = "") {
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\r"));
  if (!description.empty()) console.WhenShown("File description?", sim::Typed(description));
  if (statistics) console.WhenShown("Press any key to continue....", sim::Typed(" "));
  console.WhenShown("Enter Command", sim::Typed("q"));
}

// The child writes over all the memory it is given; the door's heap (the
// area table's strings among it) comes back whole and the run goes on.
TEST(DoorExecutor, TheDoorComesBackWholeAfterAChildThatUsedItsMemory) {
  DoorWithExecutor t;
  const mkbbs::GeneratedArea* area = nullptr;
  for (const mkbbs::GeneratedArea& each : t.bbs.tree().areas) {
    if (!each.files.empty()) area = &each;
  }
  ASSERT_NE(area, nullptr);
  t.child.TakesSeconds(61)
      .LeavesUpload("NEW.TXT", "new file")
      .LeavesUpload(area->files[0].name, "a second copy")
      .ScribblesMemory()
      .ExitsWith(0);
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, true, "fresh\r");

  EXPECT_EQ(t.bbs.Run(), 0);

  ASSERT_EQ(t.child.runs().size(), 1u);
  EXPECT_EQ(t.child.runs()[0].arguments.front().substr(0, 3), "-P1");
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "NEW.TXT"), "new file");
  // The duplicate search read the area directories from the heap after the swap.
  std::string log = t.bbs.Log();
  EXPECT_NE(log.find("with return code = 0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\xAE\xAA Uploaded   NEW.TXT"), std::string::npos);
  EXPECT_EQ(log.find("Uploaded   " + area->files[0].name), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(t.bbs.Host("C:\\TEMP\\TDLTR01.SWP")));
}

TEST(DoorExecutor, AChildExitCodeIsLoggedAsTheReturnCode) {
  DoorWithExecutor t;
  t.child.ExitsWith(4);
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, false);

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_NE(t.bbs.Log().find("with return code = 4\r\n"), std::string::npos) << t.bbs.Log();
}

}  // namespace
}  // namespace transfer
