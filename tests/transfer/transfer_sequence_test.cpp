#include <gtest/gtest.h>

#include <string>

#include "scripted_caller.h"
#include "scripted_console.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::Announce;
using testing::PlainCaller;
using testing::TransferFixture;

constexpr char kUploads[] = "C:\\FILES\\UPLOADS\\";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The transfer program failed but left files: they are filed and logged,
// and nothing is accounted.
TEST(TransferSequence, FilesLeftByAFailedRunAreFiledButNotAccounted) {
  TransferFixture t;
  t.executor.returnCode = 3;
  t.beforeTransfer = [](run::DoorState& state) {
    Announce(state, "A.ZIP", "first");
    Announce(state, "B.ZIP", "second");
    state.downloadQueue.paths = {"C:\\FILES\\ONE\\X.ZIP"};
    state.downloadQueue.count = 1;
  };
  t.Receive("A.ZIP", "aaa");
  t.Receive("B.ZIP", "bbb");
  auto statistics = t.Watch("File Transfer Statistics");
  sim::ScriptedConsole console(t.bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\r"));
  console.WhenShown("Enter Command", sim::Typed("q"));

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_FALSE(*statistics);
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "A.ZIP"), "aaa");
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "B.ZIP"), "bbb");
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   A.ZIP"));
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   B.ZIP"));
  EXPECT_FALSE(t.LoggedStart("\xA9\xAF"));
  EXPECT_NE(t.bbs.Log().find(" with return code = 3\r\n"), std::string::npos);
}

// Escape at the prompt runs nothing, yet what an earlier run left in the work
// directory is still filed, and the queues are emptied.
TEST(TransferSequence, AnAbortAtThePromptStillCollectsAndEmptiesTheQueues) {
  TransferFixture t;
  t.beforeTransfer = [&](run::DoorState& state) {
    Announce(state, "LEFT.ZIP", "left over");
    t.bbs.WriteHost(t.WorkDirectory() + "LEFT.ZIP", "left");
  };
  sim::ScriptedConsole console(t.bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\x1b"));
  console.WhenShown("Files queued for UPLOAD:   0", sim::Typed("q"));

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(t.executor.runs.empty());
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "LEFT.ZIP"), "left");
}

// The caller hangs up while the transfer program runs: what was received is
// filed once, and the door ends for the lost carrier at its next read.
TEST(TransferSequence, ACallerWhoHangsUpMidTransfer) {
  mkbbs::BbsOptions options = PlainCaller();
  options.caller.connectSpeed = 38400;
  TransferFixture t(options);
  sim::ScriptedCaller caller(t.bbs.machine());
  caller.WhenReceived("Enter Command", "s");
  caller.WhenReceived("to start transfer? ", "\r");
  t.beforeTransfer = [](run::DoorState& state) { Announce(state, "PART.ZIP", "half of it"); };
  t.Receive("PART.ZIP", "par");
  t.Receive("ZNEW.TXT", "unannounced");
  t.executor.returnCode = 1;
  auto previous = t.executor.child;
  t.executor.child = [&, previous] {
    previous();
    caller.HangUp();
  };

  EXPECT_EQ(t.bbs.Run(), 1);

  EXPECT_TRUE(t.Logged("\xF0  Lost Carrier!  Aborting!!!"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "PART.ZIP"), "par");
  std::string listing = t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS");
  EXPECT_EQ(Occurrences(listing, "PART.ZIP"), 1u) << listing;
  EXPECT_EQ(Occurrences(t.bbs.Log(), "Uploaded   PART.ZIP"), 1u);
  EXPECT_FALSE(t.HostExists(t.WorkDirectory() + "ZNEW.TXT"));
  EXPECT_FALSE(t.HostExists(std::string(kUploads) + "ZNEW.TXT"));
}

}  // namespace
}  // namespace transfer
