#include <gtest/gtest.h>

#include <string>

#include "console_run.h"

namespace console {
namespace {

using sim::Key;
using sim::Typed;
using testing::ConsoleRun;
using testing::kAltX;
using testing::kF3;
using testing::kGreeting;

const pc::bios::KeyStroke kEsc = pc::bios::StrokeForCharacter(27);

std::string AfterGreeting(const std::string& received) {
  size_t at = received.find(kGreeting);
  return at == std::string::npos ? "<no greeting>" : received.substr(at + kGreeting.size());
}

// The chat opened from each kind of wait on the line; after Alt-X the read it
// interrupted takes Enter and the caller's prompt carries on.
TEST(ChatFromAWait, EnterGoesToThePromptTheChatInterrupted) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> callerSays;  // when received, reply
    const char* shownLocally;                                     // where the SysOp presses F3
    std::string next;  // what the caller gets after the greeting
  } cases[] = {
      {"the main menu's key", {}, "Enter Command [ D U S V Q ] >>", "\x0c"},
      {"a line input",
       {{"Enter Command [ D U S V Q ] >> ", "D"}, {"Q ] >> ", "A"}},
       "(1) File to download?",
       "\x0c"},
      {"a MORE prompt",
       {{"Enter Command [ D U S V Q ] >> ", "V"}, {">uit ]  ", "1\r"}},
       "MORE:",
       "\r" + std::string(49, ' ') + "\r"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    mkbbs::BbsOptions options = testing::RemoteCaller();
    options.listingLines = 60;
    ConsoleRun run(options);
    run.withQueues = true;
    for (const auto& [when, reply] : test.callerSays) run.caller.WhenReceived(when, reply);
    run.sysOp.WhenShown(test.shownLocally, Key(kF3))
        .WhenShown(" ALT/F3 - Quit Chat ", {})
        .AfterSeconds(1, Key(kAltX))
        .AfterSeconds(2, Key(kEsc));
    EXPECT_EQ(run.bbs.Run(), 1);  // the SysOp's Esc
    EXPECT_TRUE(AfterGreeting(run.caller.received()).starts_with(test.next))
        << ::testing::PrintToString(AfterGreeting(run.caller.received()).substr(0, 80));
  }
}

TEST(ChatFromAWait, OpenedWhileTheDoorWaitsForRoomInAFullOutputBuffer) {
  mkbbs::BbsOptions options = testing::RemoteCaller();
  options.listingLines = 400;  // far more than the output buffer holds
  ConsoleRun run(options);
  run.withQueues = true;
  // The caller types blind and reads nothing, so the listing fills the buffer.
  run.caller.SetReading(false);
  run.caller.SendAfter(1, "V");
  run.caller.SendAfter(2, "1\r");
  run.sysOp.AfterSeconds(20, Key(kF3));
  run.bbs.machine().AddSimulationStep([&run, resumed = false]() mutable {
    if (!resumed && run.bbs.machine().clock().Ticks() > sim::TicksIn(12 * 3600 + 22)) {
      run.caller.SetReading(true);
      resumed = true;
    }
  });
  run.sysOp.AfterSeconds(5, Typed("ok\r")).AfterSeconds(2, Key(kAltX)).AfterSeconds(3, Key(kEsc));
  EXPECT_EQ(run.bbs.Run(), 1);
  const std::string& received = run.caller.received();
  // The first page had not been sent when the chat opened: the door was
  // waiting for room for it.
  ASSERT_NE(received.find(kGreeting), std::string::npos);
  EXPECT_GT(received.find("MORE:"), received.find(kGreeting));
  std::string after = AfterGreeting(received);
  EXPECT_TRUE(after.starts_with("ok\r\n")) << ::testing::PrintToString(after.substr(0, 80));
  // Leaving the chat ended the wait (that text is lost); the listing went on
  // to the end of its page.
  EXPECT_NE(after.find("MORE:"), std::string::npos) << ::testing::PrintToString(after);
}

}  // namespace
}  // namespace console
