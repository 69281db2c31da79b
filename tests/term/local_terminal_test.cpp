// The terminal in a local run: the local screen and keyboard only.
#include <gtest/gtest.h>

#include <string>

#include "fake_door.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/text_screen.h"
#include "support/screen_snapshot.h"
#include "support/sim_machine.h"
#include "term/key_code.h"
#include "term/palette.h"
#include "term/terminal.h"

namespace term {
namespace {

using pc::bios::KeyStroke;

// Each test gets a new machine, door and terminal. The terminal is built from the other two, so it
// must stay declared after them; members are built in that order and destroyed in reverse.
class LocalTerminalTest : public ::testing::Test {
 protected:
  pc::bios::TextScreen& screen() { return sim.machine().screen(); }
  pc::bios::Keyboard& keyboard() { return sim.machine().keyboard(); }
  uint32_t ticks() { return sim.clock().Ticks(); }

  // Rows and columns counted from 1, as the door counts them.
  std::string Row(int row) { return sim::ScreenSnapshot(screen()).TrimmedRow(row); }
  uint8_t AttributeAt(int row, int column) {
    return sim::ScreenSnapshot(screen()).AttributeAt(row, column);
  }
  sim::ScreenSnapshot::Position Cursor() { return sim::ScreenSnapshot(screen()).cursor(); }

  // Typed characters carry scan code 0. Extended keys are the other way round, character 0 with a
  // scan code, and the tests push those directly.
  void Type(const std::string& keys) {
    for (char c : keys) keyboard().Push(KeyStroke{static_cast<uint8_t>(c), 0});
  }

  sim::SimMachine sim;
  FakeDoor door;
  Terminal terminal{sim.machine(), door};
};

TEST_F(LocalTerminalTest, ColourSequencesBecomeScreenAttributes) {
  terminal.AnsiEnabled = true;
  ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
  terminal.SendText(Yellow() + "Hi" + BrightWhiteOnBlue() + "!");
  terminal.SendLine("");
  terminal.SendLine(BlinkingLightGreenOnBlue() + "x" + ResetColor() + "y");

  EXPECT_EQ(Row(1), "Hi!");
  // The high digit is the background and the low one the text colour: 0x1F is bright white on
  // blue. Blinking adds 0x80, so 0x80 + 0x10 + 0x0A makes the 0x9A below.
  EXPECT_EQ(AttributeAt(1, 1), 0x0E);
  EXPECT_EQ(AttributeAt(1, 2), 0x0E);
  EXPECT_EQ(AttributeAt(1, 3), 0x1F);
  EXPECT_EQ(Row(2), "xy");
  EXPECT_EQ(AttributeAt(2, 1), 0x9A);
  EXPECT_EQ(AttributeAt(2, 2), 0x07);
  EXPECT_EQ(Cursor(), (sim::ScreenSnapshot::Position{3, 1}));
}

TEST_F(LocalTerminalTest, WithoutAnsiTheTextIsShownExactlyAsSent) {
  terminal.AnsiEnabled = false;
  ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
  const std::string text = Yellow() + "A";
  terminal.SendText(text);
  // Without ANSI every byte of the colour sequence, the escape included, takes a cell of its own,
  // so the row equals the raw text and the colour stays 0x07.
  EXPECT_EQ(Row(1), text);
  EXPECT_EQ(AttributeAt(1, 1), 0x07);
  EXPECT_EQ(AttributeAt(1, static_cast<int>(text.size())), 0x07);
}

TEST_F(LocalTerminalTest, WithoutAnInterpreterTheTextIsShownAsItIs) {
  terminal.AnsiEnabled = true;
  terminal.SendText("plain");
  terminal.DisposeLocalInterpreter();
  terminal.SendText("!");
  EXPECT_EQ(Row(1), "plain!");
}

TEST_F(LocalTerminalTest, NoBeepKeepsTheLocalBellSilent) {
  for (bool ansi : {false, true}) {
    terminal.AnsiEnabled = ansi;
    ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
    // Read afresh in each pass, since the count runs on from one pass to the next.
    const uint32_t bells = screen().bellsRung();
    terminal.NoBeep = true;
    terminal.SendText("a\ab");
    EXPECT_EQ(screen().bellsRung(), bells) << ansi;
    terminal.NoBeep = false;
    terminal.SendText("\a");
    EXPECT_EQ(screen().bellsRung(), bells + 1) << ansi;
  }
  // The screen is not cleared between the passes, so each adds its "ab"; the bells take no cell.
  EXPECT_EQ(Row(1), "abab");
}

TEST_F(LocalTerminalTest, LongTextIsCutAt255Characters) {
  terminal.SendText(std::string(300, 'x'));
  EXPECT_EQ(Row(4).size(), 15u);  // 255 = 3 full rows and 15 more
  EXPECT_EQ(Row(5), "");
}

TEST_F(LocalTerminalTest, ClearScreenBlanksEveryRowInTheCurrentColour) {
  terminal.AnsiEnabled = true;
  ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
  // Put counts from 0, so this is row 25, column 6: a cell the text never reaches and only the
  // clearing can blank.
  screen().Put(24, 5, {'s', 0x1F});
  terminal.SendText("text" + LightCyanOnBlue());
  terminal.ClearScreen();
  for (int row = 1; row <= pc::bios::TextScreen::kRows; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(AttributeAt(25, 80), 0x1B);
  EXPECT_EQ(Cursor(), (sim::ScreenSnapshot::Position{1, 1}));
}

TEST_F(LocalTerminalTest, ReadLocalKeyFoldsExtendedKeysAndDropsUnknownOnes) {
  keyboard().Push({'a', 0x1E});
  keyboard().Push({0, 59});    // F1
  keyboard().Push({0, 1});     // no key of the table: dropped
  keyboard().Push({0, 0x4B});  // Left
  keyboard().Push({0, 0x86});  // F12
  EXPECT_EQ(terminal.ReadLocalKey(), 'a');
  EXPECT_EQ(terminal.ReadLocalKey(), kKeyF1);
  EXPECT_EQ(terminal.sharedKey, kKeyF1);
  EXPECT_EQ(terminal.ReadLocalKey(), kKeyLeft);
  // 0x86 is 134, in the range that folds by adding 6, hence 140. Five keys went in and four reads
  // empty the buffer, because the unknown one is skipped inside a read.
  EXPECT_EQ(terminal.ReadLocalKey(), 140);
  EXPECT_FALSE(keyboard().KeyAvailable());
}

TEST_F(LocalTerminalTest, ReadLocalKeyWaitsForTheKey) {
  const uint32_t start = ticks();
  sim.machine().AddSimulationStep([&] {
    if (ticks() == start + 40) keyboard().Push({'z', 0x2C});
  });
  EXPECT_EQ(terminal.ReadLocalKey(), 'z');
  // The key goes in while the clock reads start + 40, and the call returns one tick later.
  EXPECT_EQ(ticks(), start + 41);
}

TEST_F(LocalTerminalTest, CommandKeyIsUpperCasedAndOnlyAcceptedKeysReturn) {
  Type("x1d\rq");
  // The literal is split because a hex escape takes all hex digits that follow: "\x1bD" would be
  // read as one character. Here x and 1 are taken and dropped, and d comes back as D.
  EXPECT_EQ(terminal.ReadCommandKey("\r\x1b"
                                    "DQSUV"),
            'D');
  EXPECT_EQ(terminal.ReadCommandKey("\r\x1b"
                                    "DQSUV"),
            '\r');
  EXPECT_EQ(terminal.sharedKey, '\r');
  // The q is still in the buffer: a read stops at the first accepted key.
  EXPECT_TRUE(keyboard().KeyAvailable());
}

TEST_F(LocalTerminalTest, CommandKeyClosesTheDoorWhenTimeIsUp) {
  door.timeUp = true;
  // One key from the accepted set and one outside it: with the time up, both end in
  // CloseDoor(false), which FakeDoor turns into the exception. Coming back normally is the
  // failure.
  for (const char* key : {"d", "x"}) {
    Type(key);
    try {
      terminal.ReadCommandKey("DQ");
      ADD_FAILURE() << key;
    } catch (const DoorEnded& ended) {
      EXPECT_FALSE(ended.aborting);
      EXPECT_EQ(ended.reason, 0);
    }
  }
}

TEST_F(LocalTerminalTest, ReadLineEchoesOnTheLocalScreen) {
  Type("abc");
  keyboard().Push({0, 0x4B});  // Left
  Type("\bz\r");
  // Left puts the cursor on c, Backspace removes b, and z overwrites c, leaving "az", which is
  // returned in upper case. On the screen the Backspace blanks only b's cell and z fills it, so
  // the old C stays.
  EXPECT_EQ(terminal.ReadLine(10, true), "AZ");
  EXPECT_EQ(Row(1), "AZC");  // the screen is not redrawn after a Backspace
}

TEST_F(LocalTerminalTest, ReadLineRestartsTheInactivityTimer) {
  sim.RunFor(100);
  Type("a\r");
  EXPECT_EQ(terminal.ReadLine(1, false), "a");
  // Without the restart the 100 seconds already run would be missing from the 180.
  EXPECT_EQ(terminal.InactivityTimer.RemainingSeconds(ticks()), 180);
}

TEST_F(LocalTerminalTest, PauseRunsInHundredMillisecondStepsAndAKeyEndsIt) {
  struct Case {
    uint16_t milliseconds;
    uint32_t steps;
  };
  // One step fewer than m div 100: 1500 ms is fourteen steps.
  for (Case c : {Case{1500, 14}, Case{1000, 9}, Case{199, 0}, Case{0, 0}}) {
    const uint32_t start = ticks();
    terminal.PauseMs(c.milliseconds);
    EXPECT_EQ(ticks() - start, c.steps * 2) << c.milliseconds;  // 100 ms are two ticks
  }
  Type("k");
  const uint32_t start = ticks();
  terminal.PauseMs(1500);
  // The key ends the pause after its first step of two ticks, and is used up by it.
  EXPECT_EQ(ticks() - start, 2u);
  EXPECT_FALSE(keyboard().KeyAvailable());
}

TEST_F(LocalTerminalTest, AnUnknownExtendedKeyNeitherEndsNorStretchesATimedWait) {
  const uint32_t start = ticks();
  keyboard().Push({0, 1});
  // A way out for a wait that drops the unknown key and then blocks for another: z would end it at
  // tick 100 and the checks below would fail instead of the test hanging. A correct wait is over
  // after 18 ticks, before z is typed.
  sim.machine().AddSimulationStep([&] {
    if (ticks() == start + 100) Type("z");
  });
  EXPECT_EQ(terminal.WaitLocalKey(1000), 0);
  EXPECT_EQ(ticks() - start, 18u);
  EXPECT_EQ(terminal.PollLocalKey(), std::nullopt);
}

TEST_F(LocalTerminalTest, WaitLocalKeyReturnsTheKeyOrZero) {
  EXPECT_EQ(terminal.WaitLocalKey(1000), 0);
  // The first wait has moved the clock, so start is captured here, when the step is added.
  sim.machine().AddSimulationStep([&, start = ticks()] {
    if (ticks() == start + 5) keyboard().Push({0, 0x44});  // F10
  });
  EXPECT_EQ(terminal.WaitLocalKey(1000), kKeyF10);
}

}  // namespace
}  // namespace term
