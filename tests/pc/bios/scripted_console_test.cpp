/*
 * Checks the two helpers that play the person at the machine: a console that types scripted keys
 * once a text shows or a pause has passed, and a snapshot that reads the text screen back. Keys
 * come out through the machine's WaitForKey, and the pause is measured in ticks of the machine's
 * clock. Snapshot rows and columns count from 1, while the screen's own calls count from 0.
 */
#include "support/scripted_console.h"

#include <gtest/gtest.h>

#include "pc/bios/text_screen.h"
#include "support/screen_snapshot.h"
#include "support/sim_machine.h"

namespace sim {
namespace {

using pc::bios::FunctionKey;
using pc::bios::KeyStroke;

TEST(ScriptedConsoleTest, TypesAfterTheScreenShowsTextAndAfterAPause) {
  SimMachine sim;
  pc::Machine& machine = sim.machine();
  ScriptedConsole console(machine);
  console.WhenShown("Enter Command", Typed("d"))
      .AfterSeconds(10, Key(FunctionKey(1)))
      .Then(Typed("\r"));

  sim.RunFor(5);
  EXPECT_FALSE(machine.keyboard().KeyAvailable()) << "nothing typed before the prompt shows";
  machine.screen().WriteTeletype("Enter Command [ D U S V Q ] >> ");

  EXPECT_EQ(machine.WaitForKey(), (KeyStroke{'d', 0x20}));
  uint32_t typedAt = machine.clock().Ticks();
  EXPECT_EQ(machine.WaitForKey(), FunctionKey(1));
  uint32_t waited = machine.clock().Ticks() - typedAt;
  EXPECT_NEAR(waited, 182, 2);  // ten seconds of 18.2 ticks
  EXPECT_EQ(machine.WaitForKey(), (KeyStroke{13, 0x1C}));
  EXPECT_TRUE(console.Finished());
}

TEST(ScriptedConsoleTest, LongTextWaitsForRoomInTheBuffer) {
  SimMachine sim;
  ScriptedConsole console(sim.machine());
  std::string text = "a line longer than the fifteen keys of the buffer\r";
  console.Then(Typed(text));
  // Nobody reads yet, so of the 50 keys those beyond the buffer's room must be held back, not
  // lost.
  sim.RunFor(0.1);
  std::string read;
  while (read.size() < text.size()) read += static_cast<char>(sim.machine().WaitForKey().character);
  EXPECT_EQ(read, text);
  EXPECT_TRUE(console.Finished());
}

TEST(ScreenSnapshotTest, ReadsRowsAttributesAndFindsText) {
  SimMachine sim;
  pc::bios::TextScreen& screen = sim.machine().screen();
  screen.SetAttribute(0x1E);
  screen.WriteTeletype("first\r\n  second row");
  screen.Put(24, 79, pc::bios::Cell{'Z', 0x4F});
  ScreenSnapshot shot(screen);
  // From row 2 to row 25 there are 23 line breaks, and 79 blanks lead up to the Z.
  EXPECT_EQ(shot.Text(),
            "first\n  second row" + std::string(23, '\n') + std::string(79, ' ') + "Z");
  EXPECT_EQ(shot.TrimmedRow(2), "  second row");
  EXPECT_EQ(shot.Find("second"), (ScreenSnapshot::Position{2, 3}));
  EXPECT_FALSE(shot.Contains("third"));
  EXPECT_EQ(shot.UniformAttribute(1, 1, 5), 0x1E);
  // Column 5 was written with 0x1E, while column 6 was not written.
  EXPECT_FALSE(shot.UniformAttribute(1, 5, 2).has_value());
  EXPECT_EQ(shot.AttributeAt(25, 80), 0x4F);
  EXPECT_EQ(shot.CharacterAt(26, 1), ' ');  // outside reads as a blank
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{2, 13}));
}

}  // namespace
}  // namespace sim
