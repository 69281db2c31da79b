/*
 * Runs the door's logoff countdown on a simulated machine and checks what it shows, how long it
 * takes in virtual time and how it ends. Countdown brings the door to the state the countdown
 * starts from and returns the exit code or -1. Watchers and scripted keys must be set up before
 * that call, because it comes back only once the countdown is over.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "scripted_caller.h"
#include "scripted_console.h"

namespace run {
namespace {

using testing::DoorFixture;
using testing::LogLine;

mkbbs::BbsOptions Plain() {
  mkbbs::BbsOptions options;
  options.caller.ansiGraphics = false;
  return options;
}

// The door up to the countdown, as RunTransfer leaves it when the caller
// chose to log off; returns the exit code, or -1 when the caller stayed.
int Countdown(DoorFixture& bbs, bool& hangUpAfter) {
  // The flag is copied out only when GoodbyeCountdown returns. If the run ends instead, the
  // exception skips the copy and hangUpAfter keeps the value the test gave it.
  return bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    door.state().HangUpOnClose = true;
    door.GoodbyeCountdown();
    hangUpAfter = door.state().HangUpOnClose;
  });
}

TEST(GoodbyeCountdown, CountsFromTenToZeroOverOneLineThenHangsUp) {
  DoorFixture bbs(Plain());
  std::vector<std::string> shown;
  bbs.machine().AddSimulationStep([&] {
    sim::ScreenSnapshot screen = bbs.Screen();
    auto at = screen.Find("  Goodbye in ");
    if (!at) return;
    std::string row = screen.TrimmedRow(at->row);
    // A row that has not changed since the last step is dropped, so each number is noted once, in
    // order.
    if (shown.empty() || shown.back() != row) shown.push_back(row);
  });
  bool hangUp = false;
  uint32_t start = bbs.machine().clock().Ticks();

  EXPECT_EQ(Countdown(bbs, hangUp), 0);

  std::vector<std::string> expected;
  for (int second = 10; second >= 0; --second) {
    expected.push_back("  Goodbye in " + std::to_string(second) + " seconds.");
  }
  EXPECT_EQ(shown, expected);
  EXPECT_NEAR(sim::SecondsIn(bbs.machine().clock().Ticks() - start), 10, 1.5);
  EXPECT_TRUE(
      bbs.Screen().Contains("  Press <G> or <H> to hang up now, <A> to abort back to door."));
  EXPECT_TRUE(bbs.Screen().Contains("     Closing door, please hang up now!"));
  std::string log = bbs.Log();
  EXPECT_NE(log.find(LogLine("JOHN SAMPLE logged off via Tandrel v0.33\xE1")), std::string::npos)
      << log;
}

TEST(GoodbyeCountdown, KeysThatEndItAndKeysThatDoNot) {
  // x and z are passed over: "xz" runs the full ten seconds, while in "x a" the later a still
  // takes the caller back.
  const struct {
    const char* keys;
    int exitCode;  // -1: back in the door
    bool hangUpAfter;
    double seconds;  // about how long it took
  } cases[] = {
      {"a", -1, false, 0}, {"A", -1, false, 0}, {"g", 0, true, 0},
      {"h", 0, true, 0},   {"xz", 0, true, 10}, {"x a", -1, false, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.keys);
    DoorFixture bbs(Plain());
    sim::ScriptedConsole console(bbs.machine());
    console.WhenShown("Goodbye in 10", sim::Typed(test.keys));
    bool hangUp = true;
    uint32_t start = bbs.machine().clock().Ticks();

    EXPECT_EQ(Countdown(bbs, hangUp), test.exitCode);

    if (test.exitCode == -1) {
      EXPECT_EQ(hangUp, test.hangUpAfter);
    }
    EXPECT_NEAR(sim::SecondsIn(bbs.machine().clock().Ticks() - start), test.seconds, 1.5);
    bool loggedOff = bbs.Log().find("logged off via") != std::string::npos;
    EXPECT_EQ(loggedOff, test.exitCode == 0);
  }
}

TEST(GoodbyeCountdown, ARemoteCallerAnswersOverTheLine) {
  mkbbs::BbsOptions options = Plain();
  options.caller.connectSpeed = 38400;
  DoorFixture bbs(options);
  sim::ScriptedCaller caller(bbs.machine());
  caller.WhenReceived("Goodbye in 8", "G");
  bool hangUp = false;

  EXPECT_EQ(Countdown(bbs, hangUp), 0);

  const std::string& received = caller.received();
  // The two blanks before each carriage return matter: "9 seconds." is one character shorter than
  // "10 seconds.", and a blank covers the full stop left over.
  EXPECT_NE(received.find("  Goodbye in 10 seconds.  \r  Goodbye in 9 seconds.  \r"
                          "  Goodbye in 8 seconds.  \r\r\n"),
            std::string::npos)
      << received;
  EXPECT_TRUE(caller.hungUpByDoor());
}

}  // namespace
}  // namespace run
