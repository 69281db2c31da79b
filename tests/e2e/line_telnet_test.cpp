// The system's telnet client against the real door on a telnet-listen line:
// the negotiation puts the client in character mode with the door echoing,
// and the door's screens arrive whole.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

// The client in the pane tries once: it starts when the door listens.
template <typename Output>
bool WaitUntilListening(Output output) {
  auto deadline = e2e::DeadlineIn(20);
  while (output().find("waiting up to") == std::string::npos) {
    if (e2e::Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

const std::filesystem::path kCallerTool = CALLER_BINARY;

TEST(TelnetLine, ThePlainTelnetClientIsInCharacterModeWithTheDoorsEcho) {
  if (!e2e::HaveProgram("tmux") || !e2e::HaveProgram("telnet")) {
    GTEST_SKIP() << "tmux or telnet is not installed";
  }
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  e2e::DoorOnLine door(work.path() / "bbs", "telnet-listen 127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(WaitUntilListening([&] { return door.Output(); })) << door.Output();
  e2e::TmuxPane pane("telnet 127.0.0.1 " + std::to_string(port) + "; sleep 60");
  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture() << door.Output();
  std::string menu = pane.Capture();
  EXPECT_NE(menu.find("[ D ]  Select files to download"), std::string::npos) << menu;
  EXPECT_NE(menu.find("[ Q ]  Quit HS/Link File Transfer Door"), std::string::npos) << menu;

  // One key, no Enter: a client in line mode would hold it back.
  pane.Keys("D");
  ASSERT_TRUE(pane.WaitFor("Download File Menu")) << pane.Capture();
  pane.Keys("F");
  ASSERT_TRUE(pane.WaitFor("File name to search for")) << pane.Capture();
  // What shows is the door's echo (it upper-cases), not the client's own.
  pane.Keys("x y z");
  ASSERT_TRUE(pane.WaitFor("?  XYZ")) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("xyz"), std::string::npos) << pane.Capture();

  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Enter Command [ A E F L S U Q ] >>")) << pane.Capture();
  pane.Keys("Q");
  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  pane.Keys("Q");
  EXPECT_EQ(door.process().WaitExit(20), 0) << door.Output() << pane.Capture();
  EXPECT_TRUE(pane.WaitFor("Connection closed")) << pane.Capture();
}

// The test suite's own caller speaks telnet too: the door's offers are
// answered and taken out of what its terminal shows.
TEST(TelnetLine, TheCallerToolSpeaksTelnetWithTheDoor) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  e2e::DoorOnLine door(work.path() / "bbs", "telnet-listen 127.0.0.1:" + std::to_string(port));
  e2e::TmuxPane pane(e2e::ShellQuoted(kCallerTool.string()) + " 127.0.0.1:" + std::to_string(port) +
                     " --telnet --no-transfers --wait 20; echo CALLER=$?; sleep 60");
  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture() << door.Output();
  // The offers (IAC WILL ECHO ...) would show as code-page-437 glyphs.
  EXPECT_EQ(pane.Capture().find("\u221A"), std::string::npos) << pane.Capture();
  pane.Keys("Q");
  EXPECT_EQ(door.process().WaitExit(20), 0) << door.Output() << pane.Capture();
  EXPECT_TRUE(pane.WaitFor("CALLER=0")) << pane.Capture();
}

}  // namespace
