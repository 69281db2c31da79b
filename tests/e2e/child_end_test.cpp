// How the transfer program the door runs ends when its caller, or the door
// itself, goes first: the real door on a loopback socket, with a small
// program in place of the transfer program that ignores every hang-up.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 20;

bool ProcessGone(pid_t pid) {
  std::string stat = ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  // Gone, or a zombie nobody has reaped yet: it holds nothing any more.
  return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
}

bool WaitProcessGone(pid_t pid, double seconds) {
  auto deadline = DeadlineIn(seconds);
  while (!ProcessGone(pid)) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ChildEnd : public testing::Test {
 protected:
  // The transfer program's body; it finds its pid file in PIDS.
  void StartDoor(const std::string& programBody, bool underNohup = false) {
    std::filesystem::path program = directory_.path() / "transfer-program";
    // The child's PATH is the DOS one: the host's programs are named by the script.
    std::ofstream(program) << "#!/bin/sh\nPATH=/usr/bin:/bin\nPIDS="
                           << ShellQuoted(pidFile().string()) << "\n"
                           << programBody;
    chmod(program.c_str(), 0755);
    port_ = FreeLoopbackPort();
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = false;
    options.transferProgram = program;
    options.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port_);
    tree_ = mkbbs::GenerateBbsDirectory(directory_.path() / "bbs", options);
    std::vector<std::string> argv = {TANDREL_BINARY, tree_.DoorArguments()};
    if (underNohup) argv.insert(argv.begin(), "/usr/bin/nohup");
    door_.emplace(argv, std::vector<std::string>{"TANDREL_MACHINE=" + tree_.machineFile.string()},
                  directory_.path() / "door-output.txt");
    caller_ = CallerLine::ConnectTcp(port_, kPatience);
    ASSERT_TRUE(caller_.has_value());
  }

  // S and Enter; back once the transfer program has written its pids.
  void StartTransfer() {
    ASSERT_TRUE(caller_->WaitForNext("Enter Command", kPatience)) << Diagnostics();
    caller_->Send("s");
    ASSERT_TRUE(caller_->WaitForNext("to start transfer? ", kPatience)) << Diagnostics();
    caller_->Send("\r");
    auto deadline = DeadlineIn(kPatience);
    while (Pids().size() < 2 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(Pids().size(), 2u) << Diagnostics();
  }

  std::filesystem::path pidFile() const { return directory_.path() / "pids"; }
  std::vector<pid_t> Pids() const {
    std::vector<pid_t> pids;
    std::istringstream in(ReadHostFile(pidFile()));
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
  }
  std::string DoorLog() const {
    return ReadHostFile(tree_.HostPath(tree_.bbsDirectory + "CALLERS.TMP"));
  }
  std::string Diagnostics() const {
    return "caller received:\n" + (caller_ ? caller_->received() : std::string()) +
           "\ndoor output:\n" + ReadHostFile(directory_.path() / "door-output.txt") +
           "\ndoor log:\n" + DoorLog();
  }
  void TearDown() override {
    // Nothing left behind by a failed test.
    for (pid_t pid : Pids()) {
      if (pid > 1) kill(pid, SIGKILL);
    }
  }

  sim::TempDirectory directory_;
  int port_ = -1;
  mkbbs::BbsTree tree_;
  std::optional<ChildProcess> door_;
  std::optional<CallerLine> caller_;
};

// It ignores the hang-up and never reads its line's end, and it started a
// program of its own that does the same.
const std::string kStubbornProgram =
    "trap '' HUP TERM INT\nsleep 600 &\necho $$ $! > \"$PIDS\"\n"
    "while :; do sleep 1; done\n";

TEST_F(ChildEnd, ACallerWhoHangsUpEndsAStubbornTransferProgramAndTheDoorCloses) {
  StartDoor(kStubbornProgram);
  StartTransfer();
  auto hungUp = Clock::now();
  caller_->HangUp();
  // Grace, hang-up, kill, then the door's own pause after the program.
  EXPECT_EQ(door_->WaitExit(15), 1) << Diagnostics();
  EXPECT_LT(Clock::now() - hungUp, std::chrono::seconds(12));
  EXPECT_NE(DoorLog().find("\xF0  Lost Carrier!  Aborting!!!"), std::string::npos) << DoorLog();
  for (pid_t pid : Pids()) EXPECT_TRUE(WaitProcessGone(pid, 2)) << pid;
}

TEST_F(ChildEnd, ADoorKilledOutrightTakesItsChildrenWithItAndFreesTheLine) {
  StartDoor(kStubbornProgram);
  StartTransfer();
  for (pid_t pid : Pids()) ASSERT_FALSE(ProcessGone(pid)) << pid;
  kill(door_->pid(), SIGKILL);
  EXPECT_EQ(door_->WaitExit(kPatience), -SIGKILL);
  EXPECT_TRUE(caller_->WaitClosed(3)) << "the caller's line is still held";
  for (pid_t pid : Pids()) EXPECT_TRUE(WaitProcessGone(pid, 5)) << pid;
}

TEST_F(ChildEnd, UnderNohupAHangUpSignalDoesNotReachTheTransferProgram) {
  StartDoor("echo $$ $$ > \"$PIDS\"\nsleep 1\necho finished >> \"$PIDS\"\nexit 0\n", true);
  StartTransfer();
  kill(door_->pid(), SIGHUP);
  ASSERT_TRUE(caller_->WaitForNext("Press any key to continue....", kPatience)) << Diagnostics();
  caller_->Send(" ");
  ASSERT_TRUE(caller_->WaitForNext("Enter Command", kPatience)) << Diagnostics();
  caller_->Send("q");
  EXPECT_EQ(door_->WaitExit(kPatience), 0) << Diagnostics();
  EXPECT_NE(ReadHostFile(pidFile()).find("finished"), std::string::npos);
  EXPECT_NE(DoorLog().find(" with return code = 0\r\n"), std::string::npos) << DoorLog();
}

}  // namespace
}  // namespace e2e
