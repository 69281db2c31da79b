// The terminal in a remote run: a scripted caller on COM1, the SysOp at the console.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_door.h"
#include "pc/host/line_binding.h"
#include "support/screen_snapshot.h"
#include "support/scripted_caller.h"
#include "support/scripted_console.h"
#include "support/sim_machine.h"
#include "term/key_code.h"
#include "term/palette.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"
#include "term/terminal.h"

namespace term {
namespace {

// Puts a Terminal on COM1 of a simulated machine with a scripted caller at the far end. The order
// of the members matters: the port is destroyed before its driver, and the terminal, which holds a
// bare pointer to the port, before the port.
class RemoteTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = serial::OpenPort(driver, 0, 38400);
    ASSERT_NE(port, nullptr);
    port->ClearOptions(0x0027);
    port->EnableSoftwareFlow(1536, 512);
    port->EnableHardwareFlow(1843, 205, 0x0A);
    terminal.LocalMode = false;
    terminal.SetPort(port.get());
  }

  // What the run's IdleCheck does with a plain console key during a wait: the
  // key goes to the pending read as the caller's.
  void HandConsoleKeysToTheReader() {
    port->SetWaitHook([this] {
      if (!terminal.LocalKeyWaiting()) return false;
      terminal.ReadLocalKey();
      return true;
    });
  }

  // Lets the UART hand everything sent to the caller.
  const std::string& Received() {
    // Characters may still be in the UART once the ring is empty, so idle passes follow the drain.
    port->DrainOutput(1092);
    for (int i = 0; i < 3; ++i) sim.machine().Idle();
    return caller.received();
  }
  sim::ScreenSnapshot Screen() { return sim::ScreenSnapshot(sim.machine().screen()); }
  uint32_t ticks() { return sim.clock().Ticks(); }

  // Fills the output ring to the last byte while the caller takes nothing.
  void StallTheLine() {
    // The filler is a lower-case f, so a test can still look for its own text in what the caller
    // gets.
    caller.SetReading(false);
    while (port->OutputFree() > 0) port->SendByteTimed('f', 182);
  }

  sim::SimMachine sim;
  sim::ScriptedCaller caller{sim.machine()};
  serial::SerialDriver driver{sim.machine()};
  std::unique_ptr<serial::SerialPort> port;
  FakeDoor door;
  Terminal terminal{sim.machine(), door};
};

// NoBeep silences only the console: the caller still gets the bell byte. The clear goes out as 0Ch
// and wipes the local screen, so only the x sent after it is left there.
TEST_F(RemoteTerminalTest, TheCallerGetsExactlyTheBytesSentAndTheScreenShowsThem) {
  terminal.AnsiEnabled = true;
  ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
  terminal.NoBeep = true;
  terminal.SendText(Yellow() + "Hi\a");
  terminal.SendLine("");
  terminal.SendLine(BrightWhite() + "there");
  terminal.ClearScreen();
  terminal.SendText("x");

  EXPECT_EQ(Received(), "\x1b[0;1;33;40mHi\a\r\n\x1b[0;1;37;40mthere\r\n\x0cx");
  EXPECT_EQ(Screen().Text(), "x");
  EXPECT_EQ(sim.machine().screen().bellsRung(), 0u);
}

TEST_F(RemoteTerminalTest, BothSidesSeeTheSameTextBeforeAClear) {
  terminal.AnsiEnabled = true;
  ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
  terminal.SendLine(LightGreen() + "One" + Yellow() + " two");
  EXPECT_EQ(Received(), "\x1b[0;1;32;40mOne\x1b[0;1;33;40m two\r\n");
  EXPECT_EQ(Screen().TrimmedRow(1), "One two");
  EXPECT_EQ(Screen().UniformAttribute(1, 1, 3), 0x0A);
  EXPECT_EQ(Screen().UniformAttribute(1, 4, 4), 0x0E);
}

TEST_F(RemoteTerminalTest, LocalModeWritesNothingToThePort) {
  terminal.LocalMode = true;
  // The helper writes to the port itself, so the ring fills in spite of LocalMode. A terminal
  // write would now have to wait, and the clock would show it.
  StallTheLine();
  const uint32_t start = ticks();
  terminal.SendLine("local only");
  terminal.ClearScreen();
  EXPECT_EQ(ticks(), start);
  EXPECT_FALSE(Screen().Contains("Timed out"));
  caller.SetReading(true);
  EXPECT_EQ(Received().find("local only"), std::string::npos);
  EXPECT_EQ(Received().find('\x0c'), std::string::npos);
}

TEST_F(RemoteTerminalTest, AStalledLineCostsTheCallerTheTextNotTheDoor) {
  StallTheLine();
  uint32_t start = ticks();
  // One limit of 182 ticks, about ten seconds, covers the whole text; a wait for each of the 250
  // characters would run far past the 184 allowed below.
  terminal.SendText(std::string(250, 'L'));
  EXPECT_GE(ticks() - start, 182u);
  EXPECT_LE(ticks() - start, 184u);
  EXPECT_TRUE(Screen().Contains("Timed out doing WRITE to remote screen."));

  start = ticks();
  terminal.ClearScreen();
  EXPECT_GE(ticks() - start, 182u);
  EXPECT_TRUE(Screen().Contains("Timed out clearing remote screen."));

  caller.SetReading(true);
  EXPECT_EQ(Received().find('L'), std::string::npos);
}

TEST_F(RemoteTerminalTest, CallerKeysFoldExtendedCodes) {
  // The length is spelled out because a plain literal would end at its zero byte.
  caller.Send(std::string("\0;", 2));           // F1
  caller.Send(std::string("\0\x01", 2) + "k");  // no key of the table, then k
  caller.Send(std::string("\0\x4b", 2));        // Left
  EXPECT_EQ(terminal.ReadCallerKey(), kKeyF1);
  EXPECT_EQ(terminal.ReadCallerKey(), 'k');
  EXPECT_EQ(terminal.sharedKey, 'k');
  EXPECT_EQ(terminal.ReadCallerKey(), kKeyLeft);
}

TEST_F(RemoteTerminalTest, SilentCallerAtAKeyReadIsWarnedThenReason7) {
  const uint32_t start = ticks();
  try {
    terminal.ReadCallerKey();
    FAIL() << "the read returned";
  } catch (const DoorEnded& ended) {
    EXPECT_TRUE(ended.aborting);
    EXPECT_EQ(ended.reason, 7);
  }
  // 3276 ticks of waiting, then the pause of fourteen 100 ms steps.
  EXPECT_GE(ticks() - start, 3276u + 28u);
  // A 100 ms step is 1.82 ticks; rounded up to 2, fourteen steps make 28, and 4 more are allowed.
  EXPECT_LE(ticks() - start, 3276u + 32u);
  EXPECT_EQ(Received(), "\aKeyboard timeout limit exceeded!\r\n");
}

// Unlike ReadCallerKey, this read ends the door with no warning and no pause, so the bound is just
// 2 ticks past the 3276.
TEST_F(RemoteTerminalTest, SilentCallerAtACommandKeyIsReason7AtOnce) {
  const uint32_t start = ticks();
  try {
    terminal.ReadCommandKey("DQ");
    FAIL() << "the read returned";
  } catch (const DoorEnded& ended) {
    EXPECT_EQ(ended.reason, 7);
  }
  EXPECT_LE(ticks() - start, 3278u);
  EXPECT_EQ(Received(), "");
}

TEST_F(RemoteTerminalTest, CommandKeyIgnoresOthersAndRestartsTheInactivityTimer) {
  caller.Send(std::string("x\0;", 3));
  caller.SendAfter(60, "q");
  // The literal is split because \x takes in every hex digit that follows, so the D would join 1B
  // in one escape.
  EXPECT_EQ(terminal.ReadCommandKey("\r\x1b"
                                    "DQSUV"),
            'Q');
  // Had the timer not been restarted by a key, the wait for q would have left less than 180.
  EXPECT_EQ(terminal.InactivityTimer.RemainingSeconds(ticks()), 180);
}

TEST_F(RemoteTerminalTest, AByteWithALineErrorIsNoCommandKeyButIsALineKey) {
  // D is in the accepted set, so it is the parity error that makes the read pass over it and go on
  // to q.
  caller.Send("d", pc::host::kParityError);
  caller.Send("q");
  EXPECT_EQ(terminal.ReadCommandKey("DQ"), 'Q');
  caller.Send("k", pc::host::kFramingError);
  EXPECT_EQ(terminal.ReadCallerKey(), 'k');
}

TEST_F(RemoteTerminalTest, ReadLineEchoesToTheCallerInUpperCase) {
  caller.Send("abc\bd\r");
  EXPECT_EQ(terminal.ReadLine(20, true), "ABD");
  // The backspace drops the C and goes out as back, space, back to wipe it. The final return ends
  // the line and is not echoed.
  EXPECT_EQ(Received(), "ABC\b \bD");
  EXPECT_EQ(Screen().TrimmedRow(1), "ABD");
}

TEST_F(RemoteTerminalTest, ConsoleKeysAnswerTheCallersPrompts) {
  HandConsoleKeysToTheReader();
  sim::ScriptedConsole console(sim.machine());
  console.AfterSeconds(2, sim::Typed("d")).AfterSeconds(1, sim::Typed("hi\r"));
  EXPECT_EQ(terminal.ReadCommandKey("DQ"), 'D');
  EXPECT_EQ(terminal.ReadLine(10, false), "hi");
  // The d answers the command prompt without an echo, while hi is echoed to the caller though it
  // was typed at the console.
  EXPECT_EQ(Received(), "hi");
}

TEST_F(RemoteTerminalTest, AConsoleKeyAfterTheCallersZeroByteIsNoScanCode) {
  HandConsoleKeysToTheReader();
  caller.Send(std::string(1, '\0'));
  sim::ScriptedConsole console(sim.machine());
  console.AfterSeconds(1, sim::Typed("D"));  // 'D' is 68, the scan code of F10
  // The zero byte opens an extended code, but the console key must not complete it: paired with 68
  // it would come out as F10.
  EXPECT_EQ(terminal.ReadCallerKey(), 'D');
}

}  // namespace
}  // namespace term
