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
  std::string ReadFor(double seconds) {
    std::string got;
    uint32_t end = sim.clock().Ticks() + static_cast<uint32_t>(seconds * 18.2);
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

}  // namespace
}  // namespace pc
