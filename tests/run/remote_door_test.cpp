/*
 * Runs the whole door for a caller on COM1 and checks the bytes sent over the line, the local
 * screen, the log and the exit code. RemoteRun joins a generated BBS to a scripted caller. A test
 * first arranges what the caller or the SysOp's console will do, then calls Run, which blocks
 * until the door has ended, and reads most results afterwards. MenuBytes gives the expected menu
 * stream, which one test compares whole and another uses to skip to what follows the menu.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "door_fixture.h"
#include "format/text.h"
#include "pc/bios/key_stroke.h"
#include "run/version.h"
#include "scripted_caller.h"
#include "scripted_console.h"

namespace run {
namespace {

using testing::DoorFixture;
using testing::kClosed;
using testing::kOpened;
using testing::LogLine;

// Must stay ahead of the colours below: they are built from it, and strings in one source file are
// initialised in the order they are defined.
const std::string kEsc = "\x1b";
// Each sequence starts with 0, which clears the earlier attributes, so a colour never depends on
// the one before it. In yellow, 1 is bright, 33 the foreground and 40 the black background, which
// gives screen attribute 0x0E.
const std::string kWhite = kEsc + "[0;1;37;40m";
const std::string kYellow = kEsc + "[0;1;33;40m";
const std::string kLightMagenta = kEsc + "[0;1;35;40m";
const std::string kLightCyan = kEsc + "[0;1;36;40m";
const std::string kLightGreen = kEsc + "[0;1;32;40m";
const std::string kBlinkingYellow = kEsc + "[0;1;5;33;40m";
const std::string kReset = kEsc + "[0m";
constexpr char kPrompt[] = "Enter Command";

mkbbs::BbsOptions RemoteCaller(bool ansi) {
  mkbbs::BbsOptions options;
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = ansi;
  return options;
}

// A remote caller on COM1 of a generated BBS.
struct RemoteRun {
  explicit RemoteRun(bool ansi = false) : bbs(RemoteCaller(ansi)), caller(bbs.machine()) {}
  // When the door's output first held each text, in seconds since the start.
  void Watch(const std::string& text) { seen[text] = std::nullopt; }
  // Call this before Run, as the times count from here. The step keeps a pointer to this
  // RemoteRun, so the object must stay where it is while the machine runs. A time, once set, is
  // not overwritten.
  void StartWatching() {
    uint32_t start = bbs.machine().clock().Ticks();
    bbs.machine().AddSimulationStep([this, start] {
      for (auto& [text, when] : seen) {
        if (!when && caller.received().find(text) != std::string::npos) {
          when = sim::SecondsIn(bbs.machine().clock().Ticks() - start);
        }
      }
    });
  }
  // Gives -1 for a watched text that never came, which fails a check on the time; a text that was
  // not passed to Watch makes at() throw.
  double SecondsUntil(const std::string& text) { return seen.at(text).value_or(-1); }

  // The BBS is declared before the caller because members are built in this order and the caller
  // needs its machine.
  DoorFixture bbs;
  sim::ScriptedCaller caller;
  std::map<std::string, std::optional<double>> seen;
};

std::string MenuBytes(bool ansi, int minutes) {
  std::string title = format::CenterText(TitleLine(), 60);
  std::string subtitle = format::CenterText("HS/Link Bi-Directional File Transfer Door", 60);
  std::string m = std::to_string(minutes);
  std::string text = "\x0c";
  if (!ansi) {
    // The queue line is 73 characters long, so centring it in 79 puts three blanks in front.
    text += "          " + title + "\r\n" + "          " + subtitle + "\r\n" + "\r\n" +
            format::CenterText(
                "Files queued for UPLOAD:   0               Files queued for "
                "DOWNLOAD:   0",
                79) +
            "\r\n\r\n\r\n" + "     [ D ]  Select files to download\r\n" +
            "     [ U ]  Create list of files to be uploaded\r\n" + "\r\n" +
            "     [ S ]  Start HS/Link File Transfer\r\n" + "     [ V ]  View BBS File Lists\r\n" +
            "     [ Q ]  Quit HS/Link File Transfer Door\r\n" + "\r\n" +
            "     Door time remaining: " + m + " minutes.\r\n" + "\r\n" +
            "     Enter Command [ D U S V Q ] >> ";
    return text;
  }
  // The row ends without a reset, so light cyan stays in force until the next colour sequence.
  auto command = [&](char key, const std::string& description) {
    return "     " + kLightMagenta + "[" + kYellow + " " + key + " " + kLightMagenta + "]" +
           kLightCyan + description + "\r\n";
  };
  // The two title lines are reset at their end, which keeps the blue background (44) from running
  // on into the rows below.
  text += "          " + kEsc + "[0;1;33;44m" + title + kReset + "\r\n" + "          " + kEsc +
          "[0;1;36;44m" + subtitle + kReset + "\r\n" + "\r\n" + kWhite +
          "Files queued for UPLOAD: " + kYellow + "  0" + kWhite +
          "               Files queued for DOWNLOAD: " + kYellow + "  0" + "\r\n\r\n\r\n" +
          command('D', "  Select files to download") +
          command('U', "  Create list of files to be uploaded") + "\r\n" +
          command('S', "  Start HS/Link File Transfer") + command('V', "  View BBS File Lists") +
          command('Q', "  Quit HS/Link File Transfer Door") + "\r\n" + kWhite +
          "     Door time remaining: " + kLightGreen + m + kWhite + " minutes.\r\n" + "\r\n" +
          kWhite + "     Enter Command [ " + kYellow + "D U S V Q" + kWhite + " ] >> ";
  return text;
}

TEST(RemoteDoor, TheMainMenuAndTheCloseByteForByteInBothForms) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "plain");
    RemoteRun run(ansi);
    // These are the last bytes of the menu in both forms, so Q goes out only after the whole menu
    // has arrived and the closing text follows it directly.
    run.caller.WhenReceived(" ] >> ", "Q");

    EXPECT_EQ(run.bbs.Run(), 0);

    std::string closing = ansi
                              ? "\r\n\r\n" + kWhite + "     Closing door, returning to " +
                                    kLightGreen + "The Sample Board" + kWhite + ".\r\n" +
                                    kBlinkingYellow + "     One moment please...." + kWhite + "\r\n"
                              : "\r\n\r\n     Closing door, returning to The Sample Board.\r\n"
                                "     One moment please....\r\n";
    EXPECT_EQ(run.caller.received(), MenuBytes(ansi, 60) + closing);
    EXPECT_FALSE(run.caller.hungUpByDoor());  // the live call goes back to the BBS
    EXPECT_EQ(run.bbs.Log(), LogLine(kOpened + "12:00:00 pm") + LogLine(kClosed + "12:00:00 pm"));
  }
}

TEST(RemoteDoor, AnAnsiCallerSeesTheMenuInTheColoursOfTheLocalScreen) {
  RemoteRun run(true);
  std::optional<sim::ScreenSnapshot> local;
  // The local screen is copied before Q is sent, while it still shows the menu alone.
  run.caller.WhenScreenShows("Enter Command [ D U S V Q ] >>", [&] {
    local = run.bbs.Screen();
    run.caller.Send("Q");
  });

  EXPECT_EQ(run.bbs.Run(30), 0);

  ASSERT_TRUE(local.has_value());
  // The prompt is on row 16 and the closing text begins two line ends later, on row 18, so rows 1
  // to 17 still hold the menu here.
  sim::ScreenSnapshot caller = run.caller.screen();
  // The menu as it stood before Q: the caller's screen has since gone on.
  for (int row = 1; row <= 17; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(caller.TrimmedRow(row), local->TrimmedRow(row));
    for (int column = 1; column <= static_cast<int>(local->TrimmedRow(row).size()); ++column) {
      ASSERT_EQ(caller.AttributeAt(row, column), local->AttributeAt(row, column)) << column;
    }
  }
  EXPECT_EQ(caller.AttributeOf("D U S V Q"), 0x0E);
}

TEST(RemoteDoor, InactivityWarningsThenReasonSevenAndAHangUp) {
  RemoteRun run;
  // The warnings overwrite one another after a bare carriage return, so they are padded to equal
  // width: "2 more minutes" has 14 characters and one blank after the sentence, "1 more minute" 13
  // and two, "30 more seconds" 15 and none.
  const std::string two = "     You have 2 more minutes to enter a keystroke! \r";
  const std::string one = "     You have 1 more minute to enter a keystroke!  \r";
  const std::string thirty = "     You have 30 more seconds to enter a keystroke!\r";
  const std::string gone = "Keyboard inactivity timout exceeded.  Aborting!!!\r\n";
  for (const std::string& text : {two, one, thirty}) run.Watch(text);
  run.StartWatching();

  EXPECT_EQ(run.bbs.Run(), 1);

  EXPECT_NEAR(run.SecondsUntil(two), 60 + 2, 1);  // after the three bells
  EXPECT_NEAR(run.SecondsUntil(one), 120 + 2, 1);
  EXPECT_NEAR(run.SecondsUntil(thirty), 150 + 2, 1);
  const std::string& received = run.caller.received();
  // Searching for one joined string also proves the order and that nothing else was sent between
  // the warnings.
  EXPECT_NE(
      received.find("\r\n\a\a\a" + two + "\a\a\a" + one + "\a\a\a" + thirty + "\r\r\n" + gone),
      std::string::npos)
      << received;
  // The limit is reached at 12:02:59.99, 3277 ticks after the prompt.
  EXPECT_TRUE(run.caller.hungUpByDoor());
  EXPECT_EQ(run.bbs.Log(), LogLine(kOpened + "12:00:00 pm") +
                               LogLine("\xF0  Keyboard inactivity timout exceeded.  Aborting!!!") +
                               LogLine(kClosed + "12:02:59 pm") +
                               LogLine("JOHN SAMPLE logged off via Tandrel v0.33\xE1"));
}

TEST(RemoteDoor, CarrierLostAtThePromptEndsWithReasonTenAndNoDrain) {
  RemoteRun run;
  run.caller.WhenReceived(" ] >> ", "");
  run.caller.HangUpAfter(5);

  // The limit is part of the check: a close that waited a minute for the line to drain would pass
  // 30 seconds and throw RunOutlasted.
  EXPECT_EQ(run.bbs.Run(30), 1);

  EXPECT_TRUE(run.bbs.Screen().Contains("Lost Carrier!  Aborting!!!"));
  EXPECT_EQ(run.bbs.Log(), LogLine(kOpened + "12:00:00 pm") +
                               LogLine("\xF0  Lost Carrier!  Aborting!!!") +
                               LogLine(kClosed + "12:00:05 pm"));
}

TEST(RemoteDoor, NoUartOnTheCallersPortIsReasonSix) {
  DoorFixture bbs(RemoteCaller(false));  // nothing answers at COM1

  EXPECT_EQ(bbs.Run(30), 1);

  EXPECT_TRUE(bbs.Screen().Contains("Failed to initialize Comm Port!  Aborting!!!"));
  // The log is opened before the port is set up, so the failure stands between an opening and a
  // closing line.
  EXPECT_EQ(bbs.Log(), LogLine(kOpened + "12:00:00 pm") +
                           LogLine("\xF0  Failed to initialize Comm Port!  Aborting!!!") +
                           LogLine(kClosed + "12:00:00 pm"));
}

// callerSees is only the start of what follows the menu; the test cuts the output to its length
// and leaves the rest open.
struct ConsoleCase {
  const char* name;
  pc::bios::KeyStroke key;
  int exitCode;
  const char* logLine;  // after the marker; empty: none
  const char* callerSees;
};

TEST(RemoteDoor, ConsoleKeysDuringARemotePrompt) {
  const ConsoleCase cases[] = {
      {"Esc", {27, 1}, 1, "  User Abort.  Aborting!!!", ""},
      {"F9", pc::bios::FunctionKey(9), 1, "  Twitting user back to BBS w/ Message!",
       "\r\n     JOHN, the SysOp has requested that you return to\r\n"
       "     The Sample Board.  Thank you for your understanding!\r\n"},
      {"F10", pc::bios::FunctionKey(10), 1, "  Twitting user back to BBS w/o Message!", ""},
      {"a letter for the caller",
       {'q', 0x10},
       0,
       "",
       "\r\n\r\n     Closing door, returning to The Sample Board.\r\n"},
  };
  for (const ConsoleCase& test : cases) {
    SCOPED_TRACE(test.name);
    RemoteRun run;
    sim::ScriptedConsole console(run.bbs.machine());
    console.WhenShown(kPrompt, sim::Key(test.key));

    EXPECT_EQ(run.bbs.Run(30), test.exitCode);

    // substr throws if the caller received less than the full menu, so the menu text must match
    // MenuBytes in length.
    std::string afterMenu = run.caller.received().substr(MenuBytes(false, 60).size());
    EXPECT_EQ(afterMenu.substr(0, std::string(test.callerSees).size()), test.callerSees);
    std::string log = run.bbs.Log();
    if (*test.logLine) {
      EXPECT_EQ(log, LogLine(kOpened + "12:00:00 pm") +
                         LogLine("\xF0" + std::string(test.logLine)) +
                         LogLine(kClosed + "12:00:00 pm"));
    } else {
      EXPECT_EQ(log, LogLine(kOpened + "12:00:00 pm") + LogLine(kClosed + "12:00:00 pm"));
    }
  }
}

TEST(RemoteDoor, AConsoleKeyOutsideTheTableDoesNotHoldUpTheCallersRead) {
  RemoteRun run;
  sim::ScriptedConsole console(run.bbs.machine());
  console.WhenShown(kPrompt, sim::Key({0, 3}));  // Ctrl-2: no key of the door's
  run.caller.SendAfter(2, "q");

  // If the console key blocked the read, the caller's q would go unanswered and the run would
  // outlast its 30 seconds.
  EXPECT_EQ(run.bbs.Run(30), 0);

  EXPECT_NE(run.caller.received().find("Closing door, returning to"), std::string::npos);
}

TEST(RemoteDoor, F6AndF7ChangeTheTimeTheNextMenuShows) {
  RemoteRun run;
  sim::ScriptedConsole console(run.bbs.machine());
  // 60 minutes: F6 takes 5, F6 takes 5, F7 gives 5 back: 55 left, shown
  // after the caller's Enter redraws the menu.
  console.WhenShown(kPrompt, sim::Key(pc::bios::FunctionKey(6)))
      .Then(sim::Key(pc::bios::FunctionKey(6)))
      .Then(sim::Key(pc::bios::FunctionKey(7)));
  run.caller.SendAfter(3, "\r");
  // The q comes after the Enter, so that the menu is drawn again before the door closes.
  run.caller.SendAfter(6, "q");

  EXPECT_EQ(run.bbs.Run(30), 0);

  const std::string& received = run.caller.received();
  // The received bytes keep both menus, the first with 60 minutes and the redrawn one. Some
  // seconds have passed by then, so slightly less than 60 - 5 - 5 + 5 = 55 minutes remain and the
  // menu shows 54.
  EXPECT_NE(received.find("Door time remaining: 60 minutes."), std::string::npos);
  EXPECT_NE(received.find("Door time remaining: 54 minutes."), std::string::npos) << received;
}

}  // namespace
}  // namespace run
