/*
 * The SysOp's chat window is tested through whole door runs: word wrap, the keys that leave it,
 * the log lines and the status line. One table of wrap cases serves two tests, once typed by the
 * SysOp and once sent by the caller. The window must show the same rows both times, but only the
 * SysOp's typing sends bytes down the line. KeepChatScreen has to be called before Run(), because
 * the window is gone when the door has ended and its last screen is what the tests read.
 */
#include "console/sysop_chat.h"

#include <gtest/gtest.h>

#include <string>

#include "console/chat_status.h"
#include "console_run.h"
#include "format/text.h"

namespace console {
namespace {

using sim::Key;
using sim::Typed;
using testing::ConsoleRun;
using testing::kAltF3;
using testing::kAltS;
using testing::kAltX;
using testing::kF3;

constexpr char kMenuPrompt[] = "Enter Command [ D U S V Q ] >>";
constexpr char kChatStatus[] = " ALT/F3 - Quit Chat ";

// The window's text row (1 is the first inside the frame) without its frame.
std::string WindowRow(const sim::ScreenSnapshot& screen, int row) {
  // Screen row 1 is the status line and row 2 the top of the frame, so text row 1 is screen row 3.
  // The substring leaves out the frame's columns 1 and 80. Trailing blanks are cut, so a row that
  // ends in a typed blank compares equal to the text without it.
  return format::TrimRightBlanks(screen.Row(row + 2).substr(1, 78));
}

struct WrapCase {
  const char* name;
  std::string typed;
  std::string callerGets;         // what the SysOp's typing sends (empty for the caller's side)
  std::vector<std::string> rows;  // the window's rows after the greeting's two
};

const std::string kSeventy(70, 'x');
// A line holds 78 characters. In the second case 70 letters and a blank take 71 columns and
// "abcdefg" fills the last 7. The caller then gets 7 backspaces, a line end, those 7 letters again
// and "hij", while the window shows the word whole on its new row.
const WrapCase kWrapCases[] = {
    {"80 letters: a break after 78, no word moved",
     std::string(80, 'a'),
     std::string(78, 'a') + "\r\n" + "aa",
     {std::string(78, 'a'), "aa"}},
    {"the second word moves to the next line",
     kSeventy + " abcdefghij",
     kSeventy + " abcdefg" + std::string(7, '\b') + "\r\n" + "abcdefg" + "hij",
     {kSeventy, "abcdefghij"}},
    {"a blank as 78th character starts a new line",
     std::string(77, 'y') + " z",
     std::string(77, 'y') + " \r\nz",
     {std::string(77, 'y'), "z"}},
    {"Enter resets the column",
     "short\r" + std::string(78, 'w') + "q",
     "short\r\n" + std::string(78, 'w') + "\r\nq",
     {"short", std::string(78, 'w'), "q"}},
    {"Backspace moves the column back", "ab\bc", "ab\bc", {"ac"}},
    {"a blank at the line's start moves no word",
     " " + std::string(78, 'v'),
     " " + std::string(77, 'v') + "\r\nv",
     {" " + std::string(77, 'v'), "v"}},
};

TEST(SysOpChat, TheSysOpsWordWrapInTheCallersBytesAndTheWindow) {
  for (const WrapCase& test : kWrapCases) {
    SCOPED_TRACE(test.name);
    ConsoleRun run;
    run.KeepChatScreen();
    run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
        .WhenShown(kChatStatus, Typed(test.typed))
        .AfterSeconds(2, Key(kAltX))
        .AfterSeconds(1, Typed("Q"));
    EXPECT_EQ(run.bbs.Run(), 0);
    EXPECT_EQ(run.ChatBytes(), test.callerGets);
    ASSERT_TRUE(run.chatScreen);
    // The greeting takes text row 1 and a blank row 2, so the typed text starts at row 3.
    EXPECT_EQ(WindowRow(*run.chatScreen, 1),
              "Excuse me JOHN, but the SysOp needs to chat with you....");
    for (size_t i = 0; i < test.rows.size(); ++i) {
      EXPECT_EQ(WindowRow(*run.chatScreen, 3 + static_cast<int>(i)), test.rows[i]) << i;
    }
    // The row below must be empty, which catches a break too many or a piece of a moved word left
    // behind.
    EXPECT_EQ(WindowRow(*run.chatScreen, 3 + static_cast<int>(test.rows.size())), "");
  }
}

TEST(SysOpChat, TheCallersWordWrapOnlyInTheWindow) {
  for (const WrapCase& test : kWrapCases) {
    SCOPED_TRACE(test.name);
    ConsoleRun run;
    run.KeepChatScreen();
    run.caller.WhenReceived(testing::kGreeting, test.typed);
    // The empty reply presses nothing; it marks the moment from which the three seconds count, so
    // that the caller's text is in the window before Alt-X.
    run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
        .WhenShown("Excuse me", {})
        .AfterSeconds(3, Key(kAltX))
        .AfterSeconds(1, Typed("Q"));
    EXPECT_EQ(run.bbs.Run(), 0);
    EXPECT_EQ(run.ChatBytes(), "") << "nothing goes back to the caller";
    ASSERT_TRUE(run.chatScreen);
    for (size_t i = 0; i < test.rows.size(); ++i) {
      EXPECT_EQ(WindowRow(*run.chatScreen, 3 + static_cast<int>(i)), test.rows[i]) << i;
    }
  }
}

TEST(SysOpChat, OpensLogsAndLeavesEnterForTheMenuWithEitherKey) {
  for (pc::bios::KeyStroke leave : {kAltF3, kAltX}) {
    ConsoleRun run;
    run.KeepChatScreen();
    run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
        .WhenShown(kChatStatus, Typed("hi\r"))
        .AfterSeconds(1, Key(leave))
        .AfterSeconds(1, Typed("Q"));
    EXPECT_EQ(run.bbs.Run(), 0);
    const std::string& received = run.caller.received();
    // The menu, the greeting and the chat, then the menu again: the read
    // took the Enter.
    size_t greeting = received.find(testing::kGreeting);
    ASSERT_NE(greeting, std::string::npos);
    // The greeting itself starts with a form feed, so the search for the menu's next one begins a
    // byte later.
    EXPECT_NE(received.find("\x0c", greeting + 1), std::string::npos);
    EXPECT_EQ(run.ChatBytes(), "hi\r\n");
    std::string log = run.bbs.Log();
    // The last digit of the seconds is left open: a chat opened from 12:00:00 to 12:00:09 passes.
    EXPECT_NE(log.find("        \xE8  Initiated user chat at 12:00:0"), std::string::npos) << log;
    EXPECT_NE(log.find("\xE8  Completed user chat at "), std::string::npos) << log;

    ASSERT_TRUE(run.chatScreen);
    const sim::ScreenSnapshot& chat = *run.chatScreen;
    EXPECT_EQ(chat.Row(1), ChatStatusText(60));
    EXPECT_EQ(chat.UniformAttribute(1, 1, 80), 0x1E);
    EXPECT_TRUE(chat.Row(25).starts_with(" Caller: JOHN SAMPLE"));
    EXPECT_EQ(chat.CharacterAt(2, 1), 0xDA) << "the frame";
    // Back at the menu, the local screen is the door's again.
    sim::ScreenSnapshot after = run.bbs.Screen();
    EXPECT_FALSE(after.Contains(kChatStatus));
  }
}

TEST(SysOpChat, InsideTheChatF3AndEscAreNoConsoleKeys) {
  ConsoleRun run;
  const pc::bios::KeyStroke esc = pc::bios::StrokeForCharacter(27);
  // The run watches the line on every pass of the chat; the keyboard is the
  // chat's: no second chat opens and Esc does not end the door.
  run.sysOp.WhenShown(kMenuPrompt, Key(kF3))
      .WhenShown(kChatStatus, Key(kF3))
      .AfterSeconds(1, Key(esc))
      .AfterSeconds(1, Typed("ok"))
      .AfterSeconds(1, Key(kAltX))
      .AfterSeconds(1, Typed("Q"));
  // The scripted Q ends the door with 0; an Esc taken as a console key would have ended it
  // earlier, before "ok" was typed.
  EXPECT_EQ(run.bbs.Run(), 0);
  const std::string& received = run.caller.received();
  size_t first = received.find(testing::kGreeting);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(received.find(testing::kGreeting, first + 1), std::string::npos);
  // Neither F3 nor Esc sends the caller a byte.
  EXPECT_EQ(run.ChatBytes(), "ok");
}

TEST(SysOpChat, StatusLineText) {
  EXPECT_EQ(ChatStatusText(7), " ALT/F3 - Quit Chat " +
                                   format::CenterText("Tandrel v0.33\xE1", 40) +
                                   "   Time Left 7 min. ");
  // With a one-digit time the parts are 20, 40 and 20 characters, the full width of the screen.
  EXPECT_EQ(ChatStatusText(7).size(), 80u);
}

}  // namespace
}  // namespace console
