/*
 * The SysOp's help window and his F6 key, tested in whole door runs. HelpWatch looks at the local
 * screen on each simulation step and keeps it from before, during and after the window, together
 * with the ticks the window stayed. The tests compare these once Run() has returned, so the watch
 * must be attached before the run. The F6 test reads the caller's remaining time from inside the
 * run instead, through the door state it picks up when the floors are made.
 */
#include "console/sysop_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "console_run.h"

namespace console {
namespace {

using sim::Key;
using sim::Typed;
using testing::ConsoleRun;
using testing::kF1;

constexpr char kMenuPrompt[] = "Enter Command [ D U S V Q ] >>";

// The local screen just before the help window came, while it was up, and
// when it had gone; and how long it stayed, in ticks.
struct HelpWatch {
  std::optional<sim::ScreenSnapshot> before, shown, after;
  uint32_t shownAt = 0;
  uint64_t shownTicks = 0;

  void Attach(ConsoleRun& run) {
    run.bbs.machine().AddSimulationStep([this, &run] {
      sim::ScreenSnapshot now = run.bbs.Screen();
      bool up = now.Row(5).find("Tandrel SysOp Help") != std::string::npos;
      uint32_t tick = run.bbs.machine().clock().Ticks();
      // The empty optionals tell the stages apart. While the menu shows and no window has come,
      // before is overwritten on each step, so it ends as the last screen ahead of the window. The
      // first step with the window sets shown, and the first one without it sets after; later
      // steps change nothing.
      if (up && !shown) {
        shown.emplace(now);
        shownAt = tick;
      } else if (!up && !shown && now.Contains(kMenuPrompt)) {
        before.emplace(now);
      } else if (!up && shown && !after) {
        after.emplace(now);
        shownTicks = tick - shownAt;
      }
    });
  }
};

bool SameScreen(const sim::ScreenSnapshot& a, const sim::ScreenSnapshot& b) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (a.CharacterAt(row, column) != b.CharacterAt(row, column) ||
          a.AttributeAt(row, column) != b.AttributeAt(row, column)) {
        return false;
      }
    }
  }
  // The cursor counts too: a window that put back the text but left the cursor elsewhere would
  // disturb the prompt.
  return a.cursor() == b.cursor();
}

TEST(SysOpHelp, TheWindowsTextsOverTheMenuForTenSecondsThenTheMenuAsItWas) {
  ConsoleRun run;
  HelpWatch help;
  help.Attach(run);
  // Q comes after 15 seconds, well past the ten the window stays, so here the window closes by
  // itself.
  run.sysOp.WhenShown(kMenuPrompt, Key(kF1)).AfterSeconds(15, Typed("Q"));
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(help.before && help.shown && help.after);
  const sim::ScreenSnapshot& shot = *help.shown;
  const struct {
    int row, column;
    std::string text;
    uint8_t attribute;
  } texts[] = {
      {5, 8, "[ ", 0x1F},
      {5, 10, "Tandrel SysOp Help", 0x1E},
      {5, 28, " ]", 0x1F},
      {7, 7, "F1  - ", 0x1E},
      {7, 13, "Show this help screen.", 0x1F},
      {8, 7, "F2  - ", 0x1E},
      {12, 13, "Take 5 min. from user.  If less than 5 min. left, take 1 min.", 0x1F},
      {16, 7, "F10 - ", 0x1E},
      {16, 13, "Send user back to BBS with NO message.", 0x1F},
      {18, 47, "[ ", 0x1F},
      {18, 49, "Press A Key To Continue", 0x9C},
      {18, 72, " ]", 0x1F},
  };
  for (const auto& text : texts) {
    // Screen columns count from 1 and string positions from 0.
    EXPECT_EQ(shot.Row(text.row).substr(text.column - 1, text.text.size()), text.text);
    EXPECT_EQ(shot.UniformAttribute(text.row, text.column, static_cast<int>(text.text.size())),
              text.attribute)
        << text.text;
  }
  EXPECT_EQ(shot.CharacterAt(5, 4), 0xC9);
  EXPECT_EQ(shot.CharacterAt(18, 76), 0xBC);
  // Columns 5 to 75, between the frame's sides at 4 and 76; the shadow falls just outside, at 77.
  EXPECT_EQ(shot.UniformAttribute(17, 5, 71), 0x1F) << "white on blue inside";
  EXPECT_EQ(shot.AttributeAt(10, 77), 0x08) << "the shadow";
  // PauseMs 10000 waits 99 steps of 100 ms.
  EXPECT_GE(help.shownTicks, 180u);
  EXPECT_LE(help.shownTicks, 200u);
  EXPECT_TRUE(SameScreen(*help.before, *help.after));
}

TEST(SysOpHelp, AKeyRemovesItAtOnceAndIsNotPassedOn) {
  ConsoleRun run;
  HelpWatch help;
  help.Attach(run);
  // Had the first Q reached the menu, the door would have closed at once.
  run.sysOp.WhenShown(kMenuPrompt, Key(kF1))
      .AfterSeconds(2, Typed("Q"))
      .AfterSeconds(3, Typed("Q"));
  uint32_t start = run.bbs.machine().clock().Ticks();
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(help.after);
  EXPECT_NEAR(static_cast<double>(help.shownTicks), sim::TicksIn(2), 3);
  // The two waits add up to 5 seconds, so the run lasts at least 90 ticks if the second Q is the
  // one that closes the door.
  EXPECT_GE(run.bbs.machine().clock().Ticks() - start, 5 * 18u);
  EXPECT_EQ(std::count(run.caller.received().begin(), run.caller.received().end(), '\x0c'), 1)
      << "the menu was never drawn again";
}

TEST(SysOpKeys, F6TwiceWithSevenMinutesLeavesOne) {
  mkbbs::BbsOptions options = testing::RemoteCaller();
  options.caller.minutesLeft = 7;
  ConsoleRun run(options);
  run::DoorState* door = nullptr;
  // A copy taken before the factory is replaced; calling run.bbs.upper.floors from the new one
  // would call itself without end.
  const run::FloorFactory consoleOnly = run.bbs.upper.floors;
  run.bbs.upper.floors = [&door, consoleOnly](run::DoorState& state, pc::Machine& machine,
                                              run::DoorServices& services) {
    door = &state;
    return consoleOnly(state, machine, services);
  };
  std::optional<int32_t> secondsLeft;
  run.bbs.machine().AddSimulationStep([&] {
    // The door pointer is null until the floors are made. The time is read once, on the first step
    // where both F6 keys have been sent and the keyboard buffer is empty again.
    if (door != nullptr && run.sysOp.Finished() && !secondsLeft &&
        !run.bbs.machine().keyboard().KeyAvailable()) {
      secondsLeft = door->TimeLeftTimer.RemainingSeconds(run.bbs.machine().clock().Ticks());
    }
  });
  run.sysOp.WhenShown(kMenuPrompt, Key(pc::bios::FunctionKey(6)))
      .Then(Key(pc::bios::FunctionKey(6)));
  // The caller ends the run, so the SysOp's script holds nothing but the two F6 keys and is
  // finished after them.
  run.caller.SendAfter(5, "Q");
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(secondsLeft);
  // 420 seconds less 300 leave 120, which is under five minutes, so the second F6 takes 60.
  EXPECT_NEAR(*secondsLeft, 60, 1) << "five minutes taken, then one";
}

}  // namespace
}  // namespace console
