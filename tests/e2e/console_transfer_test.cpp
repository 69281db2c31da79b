// The SysOp's console around a transfer: the door in a tmux pane, the
// caller on a loopback socket, and a transfer program that talks on its
// standard error (the DOS console) while it runs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 20;

TEST(ConsoleTransfer, TheProgramWritesAboveTheStatusRowAndTheDoorGetsItsScreenBack) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  std::filesystem::path go = work.path() / "go";
  std::filesystem::path program = work.path() / "transfer-program";
  // Thirty lines, more than the screen holds, then it waits to be let go.
  std::ofstream(program) << "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                         << "for i in $(seq 1 30); do printf 'program line %d\\r\\n' $i >&2; done\n"
                         << "while [ ! -e " << ShellQuoted(go.string())
                         << " ]; do sleep 0.05; done\n"
                         << "exit 0\n";
  chmod(program.c_str(), 0755);
  int port = FreeLoopbackPort();
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.consoleMode = "terminal";
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  options.transferProgram = program;
  options.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port);
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  TmuxPane pane("TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                "; echo EXIT=$?; sleep 60");
  std::optional<CallerLine> caller = CallerLine::ConnectTcp(port, kPatience);
  ASSERT_TRUE(caller);
  ASSERT_TRUE(caller->WaitForNext("Enter Command", kPatience)) << pane.Capture();
  ASSERT_TRUE(pane.WaitFor("Caller: JOHN SAMPLE")) << pane.Capture();
  std::string title = Row(pane.Capture(), 1);
  caller->Send("s");
  ASSERT_TRUE(caller->WaitForNext("to start transfer? ", kPatience)) << pane.Capture();
  caller->Send("\r");

  // While it runs: its lines scroll in rows 1 to 24.
  ASSERT_TRUE(pane.WaitFor("program line 30")) << pane.Capture();
  std::string during = pane.Capture();
  EXPECT_NE(Row(during, 1).find("program line 8"), std::string::npos) << during;
  EXPECT_NE(Row(during, 23).find("program line 30"), std::string::npos) << during;
  EXPECT_EQ(Row(during, 25).find("program line"), std::string::npos) << during;

  // Afterwards the door draws its statistics on its own screen.
  std::ofstream(go) << "";
  ASSERT_TRUE(caller->WaitForNext("Press any key to continue....", kPatience)) << pane.Capture();
  ASSERT_TRUE(pane.WaitFor("Press any key to continue....")) << pane.Capture();
  std::string after = pane.Capture();
  EXPECT_EQ(after.find("program line"), std::string::npos) << after;
  EXPECT_NE(Row(after, 1).find("Tandrel"), std::string::npos) << after;
  EXPECT_EQ(Row(after, 25).find_first_not_of(' '), std::string::npos) << after;
  EXPECT_NE(after.find("Tandrel File Transfer Statistics"), std::string::npos) << after;

  caller->Send(" ");
  ASSERT_TRUE(caller->WaitForNext("Enter Command", kPatience)) << pane.Capture();
  ASSERT_TRUE(pane.WaitFor("Caller: JOHN SAMPLE")) << pane.Capture();
  EXPECT_EQ(Row(pane.Capture(), 1), title);
  caller->Send("q");
  ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
}

}  // namespace
}  // namespace e2e
