#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"
#include "scripted_caller.h"

namespace run {
namespace {

using testing::DoorFixture;
using testing::kClosed;
using testing::kOpened;
using testing::LogLine;

constexpr char kPrompt[] = " ] >> ";

mkbbs::BbsOptions RemoteCaller() {
  mkbbs::BbsOptions options;
  options.caller.connectSpeed = 38400;
  return options;
}

struct RemoteRun {
  RemoteRun() : bbs(RemoteCaller()), caller(bbs.machine()) {}
  DoorFixture bbs;
  sim::ScriptedCaller caller;
};

// The caller holds the door's output with XOFF, then a few Enters fill the
// output ring with menus, then nothing: the warnings and the abort's own line
// wait for room, and those waits must not start the end again from inside it.
TEST(DoorEnd, InactivityWhileOutputIsHeldEndsOnceWithEveryClosingLine) {
  RemoteRun run;
  run.caller.WhenReceived(kPrompt, "\x13\r\r\r\r\r");

  EXPECT_EQ(run.bbs.Run(900), 1);

  std::string log = run.bbs.Log();
  EXPECT_EQ(log.find(LogLine(kOpened + "12:00:00 pm") +
                     LogLine("\xF0  Keyboard inactivity timout exceeded.  Aborting!!!")),
            0u)
      << log;
  EXPECT_NE(log.find(kClosed), std::string::npos) << log;
  EXPECT_NE(log.find(LogLine("JOHN SAMPLE logged off via Tandrel v0.33\xE1")), std::string::npos);
  EXPECT_TRUE(run.caller.hungUpByDoor());
  EXPECT_NE(run.bbs.ReadHost(run.bbs.tree().bbsDirectory + "SFDOORS.DAT"), "");
}

// A caller who keeps carrier but reads nothing more: the close waits its
// minute for the line to drain, a little for the transmitter, then goes on.
TEST(DoorEnd, ACallerWhoStopsReadingDoesNotHoldTheClose) {
  RemoteRun run;
  run.caller.WhenReceived(kPrompt, "Q");
  bool stopped = false;
  run.bbs.machine().AddSimulationStep([&] {
    if (!stopped && run.caller.received().find(kPrompt) != std::string::npos) {
      run.caller.SetReading(false);
      stopped = true;
    }
  });

  EXPECT_EQ(run.bbs.Run(120), 0);

  std::string log = run.bbs.Log();
  EXPECT_NE(log.find(kClosed + "12:00:00 pm"), std::string::npos) << log;
  EXPECT_FALSE(run.caller.hungUpByDoor());
}

}  // namespace
}  // namespace run
