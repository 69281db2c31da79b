/*
 * Runs the whole door program against a scripted caller and checks the download and upload menus:
 * their text and colours, switching between them, starting a transfer, and running out of time. A
 * test builds a MenuRun, registers its reactions to screens, then calls Run, so the reactions must
 * be in place before the program starts. Screens are captured inside those reactions and compared
 * after Run has returned 0. Menus are recognised by their prompt lines, and transfers are counted
 * instead of carried out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door_fixture.h"
#include "format/text.h"
#include "queues/queue_floor.h"
#include "run/version.h"
#include "scripted_caller.h"

namespace queues {
namespace {

using run::testing::DoorFixture;

// The options come back by value, so a test can still change them, for example to one minute left,
// before it hands them to MenuRun.
mkbbs::BbsOptions RemoteCaller(bool ansi = false) {
  mkbbs::BbsOptions options;
  options.caller.connectSpeed = 14400;
  options.caller.ansiGraphics = ansi;
  options.queueAreas = true;
  return options;
}

// A transfer floor that only counts the transfers started.
class CountedTransfer final : public run::TransferCommand {
 public:
  explicit CountedTransfer(int& count) : count_(count) {}
  void RunTransfer() override { ++count_; }

 private:
  // Refers to the counter in MenuRun, so the test can still read the count after the run, whatever
  // became of this floor.
  int& count_;
};

// The whole program with this floor's menus, and a count of the transfers
// the S key started.
struct MenuRun {
  explicit MenuRun(bool ansi = false) : MenuRun(RemoteCaller(ansi)) {}
  // The floors builder keeps this pointer and runs later, inside Run. A MenuRun must therefore
  // stay where it was built: in a copy, the builder would still count into the old object.
  explicit MenuRun(mkbbs::BbsOptions options) : bbs(std::move(options)), caller(bbs.machine()) {
    bbs.upper.floors = [this](run::DoorState& state, pc::Machine& machine,
                              run::DoorServices& door) {
      run::Floors floors;
      floors.queues = std::make_unique<QueueFloor>(state, machine, door);
      floors.transfer = std::make_unique<CountedTransfer>(transfers);
      return floors;
    };
  }
  // Declared before caller because members are built in this order and caller is made from
  // bbs.machine().
  DoorFixture bbs;
  sim::ScriptedCaller caller;
  int transfers = 0;
};

// Strips the right side only, so the left margin that centres a title still counts when it is
// compared with the trimmed screen rows.
std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Takes in both end rows and closes each with a line feed, so a blank row shows up as an empty
// line in the expected text.
std::string Rows(const sim::ScreenSnapshot& screen, int from, int to) {
  std::string text;
  for (int row = from; row <= to; ++row) text += screen.TrimmedRow(row) + "\n";
  return text;
}

// The letters in the brackets differ from menu to menu, so finding one of these prompts on the
// screen tells which menu the caller is at.
const std::string kMainPrompt = "Enter Command [ D U S V Q ] >>";
const std::string kDownloadPrompt = "Enter Command [ A E F L S U Q ] >>";
const std::string kUploadPrompt = "Enter Command [ A D E L S Q ] >>";

// Goes through the same visit without and with ANSI graphics. The text must be the same in both;
// the colours are checked only in the second.
TEST(TransferMenus, TheDownloadMenuOnTheCallersScreen) {
  for (bool ansi : {false, true}) {
    MenuRun run(ansi);
    // Stays empty until the download menu has been captured. It tells the first visit to the main
    // menu from the second, and the ASSERT below stops the test before an empty value is read.
    std::optional<sim::ScreenSnapshot> shown;
    run.caller.WhenScreenShows(kMainPrompt, "d");
    run.caller.WhenScreenShows(kDownloadPrompt, [&] {
      shown = run.caller.screen();
      run.caller.Send("q");
    });
    run.caller.WhenScreenShows(
        "Files queued for UPLOAD", [] {}, false);
    // On the first main menu shown is still empty, so d goes out there and not q. Once the
    // download menu has been seen, the same prompt means the caller is back and can leave.
    run.bbs.machine().AddSimulationStep([&] {
      if (shown && run.caller.screen().Contains(kMainPrompt)) run.caller.Send("q");
    });
    EXPECT_EQ(run.bbs.Run(), 0);
    ASSERT_TRUE(shown);
    std::string title = format::CenterText("\x1F Download File Menu \x1F", 79);
    std::string time = format::CenterText("Door time remaining: 60 minutes", 79);
    // Row 3 is the blank row above the title, the title is in row 4, the time in row 6, the
    // choices in rows 9 to 12 and the prompt in row 14.
    EXPECT_EQ(Rows(*shown, 3, 14),
              "\n" + WithoutTrailingBlanks(title) + "\n\n" + WithoutTrailingBlanks(time) +
                  "\n\n\n"
                  "          [ A ] Add Files to Download Queue    [ E ] Edit Download Queue\n"
                  "          [ F ] Find A File Name               [ L ] List Download Queue\n"
                  "          [ S ] Start HS/Link Transfer Now     [ U ] Upload Menu\n"
                  "          [ Q ] Quit to Main Menu\n\n"
                  "     Enter Command [ A E F L S U Q ] >>\n")
        << (ansi ? "colour" : "plain");
    if (ansi) {
      // Columns count from 1: ten blanks and the bracket fill columns 1 to 11, the key with its
      // blanks 12 to 14, the closing bracket 15, and the label starts at 16.
      EXPECT_EQ(shown->UniformAttribute(10, 1, 11), 0x0D);   // light magenta brackets
      EXPECT_EQ(shown->UniformAttribute(10, 12, 3), 0x0E);   // " A " yellow
      EXPECT_EQ(shown->UniformAttribute(10, 16, 30), 0x0B);  // the label light cyan
      // The title is 22 characters wide, so centring it in 79 leaves 28 blanks and puts the first
      // triangle in column 29. The mask 0x8F drops the background bits and keeps blink (0x80) and
      // the foreground (0x0C).
      EXPECT_EQ(shown->AttributeAt(4, 29) & 0x8F, 0x8C);     // the triangle blinks light red
    }
  }
}

TEST(TransferMenus, TheUploadMenuText) {
  MenuRun run;
  std::optional<sim::ScreenSnapshot> shown;
  run.caller.WhenScreenShows(kMainPrompt, "u");
  run.caller.WhenScreenShows(kUploadPrompt, [&] {
    shown = run.caller.screen();
    // Escape must lead back to the main menu just as Q does, or the step below never gets to end
    // the run.
    run.caller.Send("\x1b");
  });
  run.bbs.machine().AddSimulationStep([&] {
    if (shown && run.caller.screen().Contains(kMainPrompt)) run.caller.Send("q");
  });
  EXPECT_EQ(run.bbs.Run(), 0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(Rows(*shown, 4, 13),
            WithoutTrailingBlanks(format::CenterText("\x1E Upload File Menu \x1E", 79)) + "\n\n" +
                WithoutTrailingBlanks(format::CenterText("Door time remaining: 60 minutes", 79)) +
                "\n\n\n"
                "           [ A ] Add Files to Upload Queue    [ D ] Download Menu\n"
                "           [ E ] Edit Upload Queue            [ L ] List Upload Queue\n"
                "           [ S ] Start HS/Link Transfer Now   [ Q ] Quit to Main Menu\n\n"
                "     Enter Command [ A D E L S Q ] >>\n");
}

// Switches menus 200 times and then leaves with a single Q. If each menu were opened inside the
// one before, that Q would uncover another transfer menu and not the main menu.
TEST(TransferMenus, SwitchingManyTimesNeverNests) {
  MenuRun run;
  int switches = 0;
  run.caller.WhenScreenShows(kMainPrompt, "d");
  run.bbs.machine().AddSimulationStep([&] {
    sim::ScreenSnapshot screen = run.caller.screen();
    // Waits until the door has taken the last key. Without this the old menu, still on the screen,
    // would be counted as another switch and get a second key.
    if (run.caller.pendingInput() != 0) return;
    if (switches < 200 && screen.Contains(kDownloadPrompt)) {
      ++switches;
      run.caller.Send("u");
    } else if (switches < 200 && screen.Contains(kUploadPrompt)) {
      ++switches;
      run.caller.Send("D");
    } else if (switches == 200 && screen.Contains(kDownloadPrompt)) {
      ++switches;
      run.caller.Send("Q");
    } else if (switches == 201 && screen.Contains(kMainPrompt)) {
      ++switches;
      run.caller.Send("q");
    }
  });
  EXPECT_EQ(run.bbs.Run(3600), 0);
  EXPECT_EQ(switches, 202);  // one Q from the last menu reached the main menu
}

// Reaches S from the download menu, from the upload menu, and from the upload menu by way of the
// download menu, with the letter in both cases.
TEST(TransferMenus, SStartsTheTransferAndEndsInTheMainMenu) {
  for (std::string keys : {"dS", "us", "dus"}) {
    MenuRun run;
    // Index of the next key to send. It equals keys.size() while the test waits for the main menu
    // after the transfer, and is one more once q has been sent.
    size_t step = 0;
    run.bbs.machine().AddSimulationStep([&] {
      if (run.caller.pendingInput() != 0) return;
      sim::ScreenSnapshot screen = run.caller.screen();
      bool atMenu = screen.Contains(kMainPrompt) || screen.Contains(kDownloadPrompt) ||
                    screen.Contains(kUploadPrompt);
      if (!atMenu) return;
      if (step < keys.size()) {
        run.caller.Send(std::string(1, keys[step++]));
        run.caller.ClearReceived();
      } else if (step == keys.size() && screen.Contains(kMainPrompt)) {
        ++step;
        run.caller.Send("q");
      }
    });
    EXPECT_EQ(run.bbs.Run(), 0) << keys;
    EXPECT_EQ(run.transfers, 1) << keys;
    EXPECT_EQ(step, keys.size() + 1) << keys;
  }
}

// The caller starts with one minute, so the short wait before Enter brings the time under a minute
// and the redrawn menu shows 0. The reactions then follow one another: Enter, the redraw, a, and
// the message that time is up.
TEST(TransferMenus, LowerCaseKeysEnterAndTheLastMinute) {
  mkbbs::BbsOptions options = RemoteCaller();
  options.caller.minutesLeft = 1;
  MenuRun run(options);
  std::optional<sim::ScreenSnapshot> afterEnter;
  run.caller.WhenScreenShows(kMainPrompt, "d");
  // Under a minute left, Enter redraws the menu with 0: it counts whole minutes.
  run.caller.WhenScreenShows(kDownloadPrompt, [&] { run.caller.SendAfter(2, "\r"); });
  run.caller.WhenScreenShows("Door time remaining: 0 minutes", [&] {
    afterEnter = run.caller.screen();
    run.caller.Send("a");
  });
  // Any key once the time is up closes the door normally.
  run.caller.WhenScreenShows("maximum time allowed", [&] {
    run.caller.Send(" ");
    run.caller.SendAfter(70, "x");
  });
  EXPECT_EQ(run.bbs.Run(), 0) << run.bbs.Log()
                              << run.caller.received();  // time out: a normal close
  ASSERT_TRUE(afterEnter);
  EXPECT_NE(run.caller.received().find("you have reached your maximum time allowed for transfer!"),
            std::string::npos);
}

}  // namespace
}  // namespace queues
