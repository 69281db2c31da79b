/*
 * Runs a PtyLine against a real pseudo-terminal, with the test playing the caller by opening the
 * symbolic link the line puts in a temporary directory. The fixture opens the line before each of
 * its tests, so the link is there from the first statement. SetOutputs raises and drops DTR,
 * Inputs().dcd tells whether a caller is seen, and bytes cross through Transmit, Service and
 * Receive. The last two tests build their own lines to check when Open must refuse a name.
 */
#include "pc/host/line_pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "line_test_support.h"
#include "sim_machine.h"

namespace pc::host {
namespace {

class PtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(line.Open(error)) << error;
  }
  // O_NOCTTY keeps the pseudo-terminal from becoming the test program's controlling terminal,
  // which would send it a SIGHUP when the line hangs up.
  int OpenLink() { return open(link.c_str(), O_RDWR | O_NOCTTY); }

  // The order of these three matters: link is built from dir, and line from link. Destruction runs
  // backwards, so the line goes while its directory still exists.
  sim::TempDirectory dir;
  std::string link = (dir.path() / "com1").string();
  PtyLine line{link, 5000};
};

TEST_F(PtyLineTest, CarrierFollowsTheCallerHoldingTheLinkOpen) {
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(line.Inputs().dcd);
  line.SetOutputs(true, true);  // the port opens before its caller comes
  EXPECT_FALSE(line.Inputs().dcd);

  int caller = OpenLink();
  ASSERT_GE(caller, 0);
  ASSERT_TRUE(ServiceUntil(line, [&] { return line.Inputs().dcd; }));
  ASSERT_EQ(write(caller, "hello", 5), 5);
  EXPECT_EQ(ReceiveBytes(line, 5), "hello");
  for (char c : std::string("bye")) EXPECT_TRUE(line.Transmit(static_cast<uint8_t>(c)));
  line.Service();
  EXPECT_EQ(ReadFrom(caller, 3), "bye");

  // The byte is written before the close, so data and hang-up are both pending when the line is
  // next serviced. The data must come out before the line is done with this caller.
  ASSERT_EQ(write(caller, "!", 1), 1);
  close(caller);
  EXPECT_EQ(ReceiveBytes(line, 1), "!") << "the last bytes still arrive";
  EXPECT_TRUE(ServiceUntil(line, [&] { return !line.Inputs().dcd; }));
  EXPECT_TRUE(line.Transmit('x')) << "output without a caller goes nowhere";
}

TEST_F(PtyLineTest, DroppingDtrHangsUpAndRaisingItAnswersOnANewPseudoTerminal) {
  int caller = OpenLink();
  ASSERT_GE(caller, 0);
  line.SetOutputs(true, true);
  // No Service call comes between, so SetOutputs itself must notice a caller who opened the link
  // before DTR went up.
  ASSERT_TRUE(line.Inputs().dcd);
  std::string firstSlave = line.slavePath();

  line.SetOutputs(false, false);
  EXPECT_FALSE(line.Inputs().dcd);
  char byte;
  // Either end of file (0) or an error (-1) counts as the hang-up.
  EXPECT_LE(read(caller, &byte, 1), 0) << "the caller sees the hang-up";
  // symlink_status looks at the link itself. Following it would also report nothing for a link
  // left dangling, and the check would prove too little.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  close(caller);

  line.SetOutputs(true, true);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  int next = OpenLink();
  ASSERT_GE(next, 0);
  EXPECT_TRUE(ServiceUntil(line, [&] { return line.Inputs().dcd; }));
  close(next);
}

TEST_F(PtyLineTest, ASlowCallerStillGetsTheLastBytesWhenTheLineIsHungUp) {
  int caller = OpenLink();
  ASSERT_GE(caller, 0);
  line.SetOutputs(true, true);
  ASSERT_TRUE(line.Inputs().dcd);
  for (char c : std::string("One moment please....")) line.Transmit(static_cast<uint8_t>(c));
  line.Service();
  // The caller's program only gets round to reading after the door hung up.
  std::thread hangUp([&] { line.SetOutputs(false, false); });
  // The pause lets the hang-up get under way with all 21 bytes still unread; a hang-up that threw
  // away pending output would lose them.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ReadFrom(caller, 21), "One moment please....");
  // The join comes before Inputs() because the other thread is using the same line until then.
  hangUp.join();
  EXPECT_FALSE(line.Inputs().dcd);
  close(caller);
}

// A crash or a kill runs the emergency cleanups: the link must not outlive
// the door, pointing at whatever pseudo-terminal the system hands out next.
TEST_F(PtyLineTest, TheEmergencyCleanupRemovesTheLinkItOwns) {
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  line.EmergencyRestore();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  // A link that another program put there meanwhile is not ours to remove.
  std::filesystem::create_symlink("/dev/null", link);
  line.EmergencyRestore();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(PtyLineOpen, ALinkHeldByAnotherLiveLineIsRefused) {
  sim::TempDirectory dir;
  std::string link = (dir.path() / "com1").string();
  PtyLine first(link, 0);
  std::string error;
  ASSERT_TRUE(first.Open(error)) << error;
  // The target is kept so that the last check can show that the refused Open left the link on the
  // first line's terminal.
  std::filesystem::path held = std::filesystem::read_symlink(link);
  EXPECT_NE(PtyLinkProblem(link), "");
  PtyLine second(link, 0);
  EXPECT_FALSE(second.Open(error));
  EXPECT_NE(error.find("held by another running door"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::read_symlink(link), held);
}

TEST(PtyLineOpen, RefusesToReplaceAFileThatIsNotALink) {
  sim::TempDirectory dir;
  dir.Write("com1", "keep me");
  PtyLine line((dir.path() / "com1").string(), 0);
  std::string error;
  EXPECT_FALSE(line.Open(error));
  EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
  EXPECT_EQ(dir.Read("com1"), "keep me");
}

}  // namespace
}  // namespace pc::host
