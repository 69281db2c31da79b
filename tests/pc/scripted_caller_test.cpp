/*
 * Plays both ends of a simulated serial line: the tests poll COM1 as a door would, while the
 * scripted caller answers by rules on received text, on its screen or on the clock. Write and
 * ReadFor call Idle in their loops to let the simulation go on, so a caller's action shows only
 * after a ReadFor long enough to reach it.
 */
#include "scripted_caller.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/uart_registers.h"
#include "sim_machine.h"

namespace pc {
namespace {

using namespace uart;

// The door's side by polling: what the caller sends, and text out through THR.
class ScriptedCallerTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) {
    for (char c : text) {
      while (!(io().In(0x3FD) & kLsrTransmitHoldingEmpty)) sim.machine().Idle();
      io().Out(0x3F8, static_cast<uint8_t>(c));
    }
  }
  // Empties the receiver before each Idle until the ticks are up. A byte that arrives during the
  // last Idle is left for the next call.
  std::string ReadFor(double seconds) {
    std::string got;
    uint32_t end = sim.clock().Ticks() + static_cast<uint32_t>(sim::TicksIn(seconds));
    while (sim.clock().Ticks() < end) {
      while (io().In(0x3FD) & kLsrDataReady) got += static_cast<char>(io().In(0x3F8));
      sim.machine().Idle();
    }
    return got;
  }
  IoBus& io() { return sim.machine().io(); }

  sim::SimMachine sim;
  sim::ScriptedCaller caller{sim.machine()};
};

TEST_F(ScriptedCallerTest, RepliesToWhatTheDoorSendsOncePerRuleUnlessRepeating) {
  caller.WhenReceived("Name? ", "JOE\r");
  caller.WhenReceived("More", "y", true);
  Write("Name? ");
  EXPECT_EQ(ReadFor(1), "JOE\r");
  Write("Name? More More");
  EXPECT_EQ(ReadFor(1), "yy");
  EXPECT_EQ(caller.received(), "Name? Name? More More");
}

TEST_F(ScriptedCallerTest, TimedActionsRunOnTheVirtualClock) {
  // Reads of 1.5 and 1 s end at 2.5 s, past the text at 2 and short of the hang-up at 5; the 3 s
  // read passes that too.
  caller.SendAfter(2, "late");
  caller.HangUpAfter(5);
  EXPECT_EQ(ReadFor(1.5), "");
  EXPECT_EQ(ReadFor(1), "late");
  EXPECT_EQ(io().In(0x3FE) & kMsrDcd, kMsrDcd);
  ReadFor(3);
  EXPECT_EQ(io().In(0x3FE) & (kMsrDcd | kMsrDeltaDcd), kMsrDeltaDcd);
  Write("lost");
  ReadFor(0.5);
  EXPECT_EQ(caller.received(), "") << "nothing reaches a caller who hung up";
}

TEST_F(ScriptedCallerTest, TheCallersScreenShowsTextAndColourAsAnAnsiTerminalWould) {
  // Yellow on blue at row 3, column 10; then a plain line scrolled in below it.
  Write("\x1b[2J\x1b[3;10H\x1b[1;33;44mHello\x1b[0m there\r\nnext");
  ReadFor(0.5);
  sim::ScreenSnapshot screen = caller.screen();
  EXPECT_EQ(screen.TrimmedRow(3), "         Hello there");
  // 0x1E is background 1, blue, under foreground 14, yellow: bold turns colour 33 into its bright
  // form.
  EXPECT_EQ(screen.AttributeOf("Hello"), 0x1E);
  EXPECT_EQ(screen.AttributeOf(" there"), 0x07);
  EXPECT_EQ(screen.TrimmedRow(4), "next");
  EXPECT_TRUE(caller.ScreenShows("Hello there"));
  EXPECT_FALSE(caller.ScreenShows("\x1b[")) << "sequences act, they are not shown";
}

TEST_F(ScriptedCallerTest, ScreenRulesFireWhenTheTextAppearsAndRepeatOnlyWhenItComesBack) {
  caller.WhenScreenShows("Name?", "JOE\r");
  caller.WhenScreenShows("More", "y", true);
  Write("Na");
  EXPECT_EQ(ReadFor(0.5), "") << "half a prompt is not the prompt";
  Write("me? More");
  EXPECT_EQ(ReadFor(0.5), "JOE\ry");
  Write(" More");
  EXPECT_EQ(ReadFor(0.5), "") << "still on the screen: not shown anew";
  // Clearing takes both prompts off the screen and the text brings them back, but only the
  // repeating rule answers again.
  Write("\x1b[2JMore Name?");
  EXPECT_EQ(ReadFor(0.5), "y");
  int hangUps = 0;
  caller.WhenScreenShows("Bye", [&] {
    ++hangUps;
    caller.HangUp();
  });
  Write("\fBye");
  ReadFor(0.5);
  EXPECT_EQ(hangUps, 1);
  EXPECT_EQ(io().In(0x3FE) & kMsrDcd, 0);
}

}  // namespace
}  // namespace pc
