#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"
#include "format/text.h"
#include "run/version.h"
#include "screen/local_screen.h"
#include "scripted_console.h"

namespace run {
namespace {

using testing::DoorFixture;

mkbbs::BbsOptions Caller(bool ansi) {
  mkbbs::BbsOptions options;
  options.caller.ansiGraphics = ansi;
  return options;
}

// The screen rows the menu leaves, whichever form the caller gets.
std::string MenuRows(const std::string& queueLine) {
  std::string rows[] = {
      format::TrimRightBlanks("          " + format::CenterText(TitleLine(), 60)),
      format::TrimRightBlanks("          " +
                              format::CenterText("HS/Link Bi-Directional File Transfer Door", 60)),
      "",
      queueLine,
      "",
      "",
      "     [ D ]  Select files to download",
      "     [ U ]  Create list of files to be uploaded",
      "",
      "     [ S ]  Start HS/Link File Transfer",
      "     [ V ]  View BBS File Lists",
      "     [ Q ]  Quit HS/Link File Transfer Door",
      "",
      "     Door time remaining: 60 minutes.",
      "",
      "     Enter Command [ D U S V Q ] >>",
  };
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

constexpr char kStatusRow[] = " Caller: JOHN SAMPLE                     From: SPRINGFIELD, USA";

// Runs the door up to the menu, takes a snapshot when the prompt shows,
// then leaves with Q.
sim::ScreenSnapshot MenuScreen(DoorFixture& bbs) {
  std::optional<sim::ScreenSnapshot> shown;
  bbs.machine().AddSimulationStep([&] {
    sim::ScreenSnapshot now = bbs.Screen();
    if (!shown && now.Contains("Enter Command")) shown = now;
  });
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("q"));
  EXPECT_EQ(bbs.Run(), 0);
  return shown.value_or(bbs.Screen());
}

std::string RowsAbove25(const sim::ScreenSnapshot& screen) {
  std::string text;
  for (int row = 1; row <= 16; ++row) text += screen.TrimmedRow(row) + "\n";
  return text;
}

TEST(MainMenu, ThePlainScreen) {
  DoorFixture bbs(Caller(false));
  sim::ScreenSnapshot screen = MenuScreen(bbs);
  EXPECT_EQ(
      RowsAbove25(screen),
      MenuRows("   Files queued for UPLOAD:   0               Files queued for DOWNLOAD:   0"));
  EXPECT_EQ(screen.TrimmedRow(25), kStatusRow);
  // No colour reaches the screen but the status line's.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.UniformAttribute(row, 1, 80), 0x07) << row;
  EXPECT_EQ(screen.UniformAttribute(25, 1, 9), 0x1F);
  EXPECT_EQ(screen.UniformAttribute(25, 10, 11), 0x1E);
  EXPECT_EQ(screen.UniformAttribute(25, 21, 27), 0x1F);
  EXPECT_EQ(screen.UniformAttribute(25, 48, 16), 0x1E);
  EXPECT_EQ(screen.UniformAttribute(25, 64, 17), 0x1F);
  EXPECT_EQ((sim::ScreenSnapshot::Position{16, 37}), screen.cursor());
}

TEST(MainMenu, TheColourScreen) {
  DoorFixture bbs(Caller(true));
  sim::ScreenSnapshot screen = MenuScreen(bbs);
  // With its colour sequences the queue line is wider than its field, so it
  // is not moved.
  EXPECT_EQ(RowsAbove25(screen),
            MenuRows("Files queued for UPLOAD:   0               Files queued for DOWNLOAD:   0"));
  EXPECT_EQ(screen.TrimmedRow(25), kStatusRow);

  const struct {
    int row, column, length;
    uint8_t attribute;
  } colours[] = {
      {1, 11, 60, 0x1E},                                        // the title line, yellow on blue
      {2, 11, 60, 0x1B},                                        // light cyan on blue
      {4, 1, 25, 0x0F},                                         // bright white
      {4, 26, 3, 0x0E},                                         // the count in yellow
      {7, 6, 1, 0x0D},                                          // "[" light magenta
      {7, 7, 3, 0x0E},                                          // " D " yellow
      {7, 10, 1, 0x0D},  {7, 11, 26, 0x0B},                     // the description light cyan
      {14, 1, 26, 0x0F}, {14, 27, 2, 0x0A},                     // the minutes light green
      {14, 29, 9, 0x0F}, {16, 1, 21, 0x0F}, {16, 22, 9, 0x0E},  // "D U S V Q" yellow
      {16, 31, 6, 0x0F},
  };
  for (const auto& colour : colours) {
    SCOPED_TRACE(::testing::Message() << "row " << colour.row << " column " << colour.column);
    EXPECT_EQ(screen.UniformAttribute(colour.row, colour.column, colour.length), colour.attribute);
  }
}

TEST(MainMenu, CommandKeysWithoutRegardToCase) {
  DoorFixture bbs(Caller(false));
  std::string ran;
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("dUsvx7")).AfterSeconds(1, sim::Typed("\x1b"));

  bbs.upper.floors = testing::NotedFloors(ran);
  int exitCode = bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    door.MainMenu();
  });

  EXPECT_EQ(exitCode, 0);  // Esc leaves as Q does
  EXPECT_EQ(ran, "DUSV");
  EXPECT_TRUE(bbs.Screen().Contains("Closing door, returning to The Sample Board."));
}

// A queue menu the caller leaves with S hands the transfer to the main menu,
// which starts it once and then shows itself again.
TEST(MainMenu, AQueueMenuLeftWithSStartsOneTransfer) {
  DoorFixture bbs(Caller(false));
  std::string ran;
  sim::ScriptedConsole console(bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("du")).AfterSeconds(1, sim::Typed("q"));

  bbs.upper.floors = testing::NotedFloors(ran, MenuEnd::kStartTransfer);
  int exitCode = bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    door.MainMenu();
  });

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ran, "DSUS");
}

TEST(MainMenu, EnterRedrawsWithFreshCountsAndOtherKeysDoNot) {
  DoorFixture bbs(Caller(false));
  const std::string kNone = "UPLOAD:   0               Files queued for DOWNLOAD:   0";
  const std::string kSome = "UPLOAD:   3               Files queued for DOWNLOAD:  12";
  std::vector<bool> showedNone;
  sim::ScriptedConsole console(bbs.machine());
  int step = 0;
  bbs.machine().AddSimulationStep([&] {
    if (step == 0 && bbs.Screen().Contains("Enter Command")) {
      bbs.door().state().UploadQueue.count = 3;
      bbs.door().state().DownloadQueue.count = 12;
      console.Then(sim::Typed("x"));
      step = 1;
    } else if (step >= 1 && step < 40) {
      ++step;
    } else if (step == 40) {
      showedNone.push_back(bbs.Screen().Contains(kNone));
      console.Then(sim::Typed("\r"));
      step = 41;
    } else if (step > 40 && step < 80) {
      ++step;
    } else if (step == 80) {
      showedNone.push_back(bbs.Screen().Contains(kNone));
      EXPECT_TRUE(bbs.Screen().Contains(kSome));
      console.Then(sim::Typed("q"));
      step = 81;
    }
  });

  int exitCode = bbs.RunWithDoor([&](Door& door) {
    door.StartDoor();
    door.MainMenu();
  });

  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(showedNone, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace run
