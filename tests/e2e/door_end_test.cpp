// How the real door ends when its run is cut short from outside: the local
// key stream ends, a signal comes, the caller never comes, the line it is
// given cannot be its line.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

constexpr char kClosedAt[] = "Tandrel v0.33\xE1 closed at ";
constexpr char kPrompt[] = "Enter Command [ ";

// The real door on a sample BBS for a remote caller on COM1, `binding`;
// `serialKeys` go into the machine file's [serial] section.
struct RemoteDoor {
  RemoteDoor(const std::filesystem::path& directory, const std::string& binding,
             const std::string& serialKeys = "") {
    mkbbs::BbsOptions options;
    options.serialBinding = binding;
    options.caller.connectSpeed = 38400;
    tree = mkbbs::GenerateBbsDirectory(directory, options);
    sim::AppendHostFile(tree.machineFile, serialKeys);
    output = directory / "door-output.txt";
    process.emplace(std::vector<std::string>{TANDREL_BINARY, tree.DoorArguments()},
                    std::vector<std::string>{"TANDREL_MACHINE=" + tree.machineFile.string()},
                    output);
  }
  std::filesystem::path Host(const std::string& name) const {
    return tree.HostPath(tree.bbsDirectory + name);
  }
  std::string Log() const { return e2e::ReadHostFile(Host("CALLERS.TMP")); }
  std::string Output() const { return e2e::ReadHostFile(output); }

  mkbbs::BbsTree tree;
  std::filesystem::path output;
  std::optional<e2e::ChildProcess> process;
};

struct SignalCase {
  const char* name;
  int signal;
  const char* logLine;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class EndingSignal : public testing::TestWithParam<SignalCase> {};

// The BBS drops the line or stops the door: the door closes as for a lost
// carrier or the SysOp's abort, its lines logged, the drop file written back
// and its pty link gone.
TEST_P(EndingSignal, ClosesTheDoorWithItsLinesAndTheDropFileWrittenBack) {
  sim::TempDirectory work;
  std::filesystem::path link = work.path() / "com1";
  RemoteDoor door(work.path() / "bbs", "pty " + link.string());
  auto caller = e2e::CallerLine::OpenPty(link, 20);
  ASSERT_TRUE(caller.has_value()) << door.Output();
  ASSERT_TRUE(caller->WaitFor(kPrompt)) << caller->received();
  // Written back, it comes again.
  std::filesystem::remove(door.Host("SFDOORS.DAT"));

  kill(door.process->pid(), GetParam().signal);
  auto sent = e2e::Clock::now();

  EXPECT_EQ(door.process->WaitExit(20), 1) << door.Output();
  EXPECT_LT(e2e::Clock::now() - sent, std::chrono::seconds(2));
  std::string log = door.Log();
  EXPECT_NE(log.find(std::string("\xF0") + GetParam().logLine + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(kClosedAt), std::string::npos) << log;
  EXPECT_NE(e2e::ReadHostFile(door.Host("SFDOORS.DAT")).find("JOHN SAMPLE\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignal,
    testing::Values(SignalCase{"Hangup", SIGHUP, "  Lost Carrier!  Aborting!!!"},
                    SignalCase{"Terminate", SIGTERM, "  User Abort.  Aborting!!!"},
                    SignalCase{"Interrupt", SIGINT, "  User Abort.  Aborting!!!"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(DoorEndEndToEnd, ASecondDoorOnALiveLinkRefusesAndLeavesItToTheFirst) {
  sim::TempDirectory work;
  std::filesystem::path link = work.path() / "com1";
  RemoteDoor first(work.path() / "first", "pty " + link.string());
  auto caller = e2e::CallerLine::OpenPty(link, 20);
  ASSERT_TRUE(caller.has_value()) << first.Output();
  ASSERT_TRUE(caller->WaitFor(kPrompt)) << caller->received();
  std::filesystem::path held = std::filesystem::read_symlink(link);

  RemoteDoor second(work.path() / "second", "pty " + link.string());

  EXPECT_EQ(second.process->WaitExit(20), 1);
  EXPECT_NE(
      second.Output().find(":15: COM1: " + link.string() + " is held by another running door"),
      std::string::npos)
      << second.Output();
  EXPECT_EQ(second.Log(), "") << "the second door never started";
  EXPECT_EQ(std::filesystem::read_symlink(link), held);
  caller->Send("q");
  EXPECT_TRUE(caller->WaitClosed()) << caller->received();
  EXPECT_EQ(first.process->WaitExit(20), 0) << first.Output();
}

// Nobody connects: one wait of the machine file's length, said on standard
// error, then the door ends as for a lost carrier.
TEST(DoorEndEndToEnd, ACallerWhoNeverComesIsAwaitedOnceForTheAnswerWait) {
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::string binding = "tcp-listen 127.0.0.1:" + std::to_string(port);
  auto start = e2e::Clock::now();
  RemoteDoor door(work.path(), binding, "answer wait = 2\n");

  EXPECT_EQ(door.process->WaitExit(30), 1) << door.Output();
  EXPECT_LT(e2e::Clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(door.Output().find("COM1 (" + binding + "): waiting up to 2 s for a caller"),
            std::string::npos)
      << door.Output();
  std::string log = door.Log();
  EXPECT_NE(log.find("\xF0  Lost Carrier!  Aborting!!!\r\n"), std::string::npos) << log;
}

// The wait for the caller is a wait like any other: a signal ends it, and
// nothing waits again while the run closes.
TEST(DoorEndEndToEnd, ASignalWhileTheCallerIsAwaitedClosesTheRunAtOnce) {
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  RemoteDoor door(work.path(), "tcp-listen 127.0.0.1:" + std::to_string(port));
  auto deadline = e2e::DeadlineIn(20);
  while (door.Output().find("waiting up to 30 s") == std::string::npos &&
         e2e::Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(door.process->pid(), SIGTERM);
  auto sent = e2e::Clock::now();

  EXPECT_EQ(door.process->WaitExit(20), 1) << door.Output();
  EXPECT_LT(e2e::Clock::now() - sent, std::chrono::seconds(2));
  EXPECT_NE(door.Log().find("\xF0  User Abort.  Aborting!!!\r\n"), std::string::npos);
}

// A tty binding naming a plain file must not have the caller's screen written
// over the file.
TEST(DoorEndEndToEnd, ATtyBindingThatIsNoTerminalIsRefusedAtStart) {
  sim::TempDirectory work;
  std::filesystem::path file = work.path() / "passwd";
  sim::WriteHostFile(file, "keep me\n");
  RemoteDoor door(work.path() / "bbs", "tty " + file.string());

  EXPECT_EQ(door.process->WaitExit(20), 1);
  EXPECT_NE(door.Output().find(door.tree.machineFile.string() + ":15: COM1: " + file.string() +
                               " is not a terminal device"),
            std::string::npos)
      << door.Output();
  EXPECT_EQ(e2e::ReadHostFile(file), "keep me\n");
}

// A local run reads its keys from standard input; here that is /dev/null.
TEST(DoorEndEndToEnd, TheEndOfTheLocalKeysEndsTheRunAsTheSysOpsAbort) {
  sim::TempDirectory work;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), {});
  std::filesystem::path output = work.path() / "output.txt";
  e2e::ChildProcess door({TANDREL_BINARY, tree.DoorArguments(), "/L"},
                         {"TANDREL_MACHINE=" + tree.machineFile.string()}, output);

  EXPECT_EQ(door.WaitExit(20), 1);

  std::string log = e2e::ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  EXPECT_NE(log.find("\xF0  User Abort.  Aborting!!!\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(kClosedAt), std::string::npos) << log;
}

}  // namespace
