// Host programs run by EXEC: the caller's line as standard input and output,
// the console as standard error, the return code, and the ending signals.
#include "pc/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "host_files.h"
#include "pc/child_group_guard.h"
#include "pc/host/line_fd.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "sim_machine.h"

namespace pc {
namespace {

volatile sig_atomic_t gTermsSeen = 0;
void CountTerm(int) {
  gTermsSeen = gTermsSeen + 1;
}

class HostChild : public ::testing::Test {
 protected:
  HostChild() {
    machine().memory().Resize(machine().memory().programSegment(), 0x1000);
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    callerEnd_ = pair[0];
    std::string error;
    machine().AttachLine(1, host::MakeInheritedLine(pair[1], error));
  }
  ~HostChild() override { close(callerEnd_); }

  Machine& machine() { return sim_.machine(); }

  void WriteScript(const std::string& name, const std::string& body) {
    sim_.drive().Write(name, "#!/bin/sh\n" + body);
    chmod((sim_.root() / name).c_str(), 0755);
  }

  std::string CallerReads() {
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = recv(callerEnd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
      text.append(buffer, got);
    return text;
  }

  std::string ScreenRow(int row) {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      text += static_cast<char>(machine().screen().At(row, column).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  sim::SimMachine sim_;
  int callerEnd_ = -1;
};

TEST_F(HostChild, TalksToTheCallerWritesTheConsoleAndReturnsItsExitCode) {
  WriteScript(
      "HSLINK.EXE",
      "read line\necho \"got $line in $(pwd)\"\nprintf 'HS/Link %s\\a' \"$1\" >&2\nexit 7\n");
  ASSERT_EQ(send(callerEnd_, "hello\n", 6, 0), 6);
  machine().uart(1)->WritePort(1, 0x00);  // the driver has let go of the port
  uint32_t bells = machine().screen().bellsRung();
  ASSERT_EQ(machine().process().Exec("C:\\HSLINK.EXE", " -P1 -UC:\\W\\"), dos::kOk);
  EXPECT_EQ(machine().process().TakeReturnCode(), 7);
  EXPECT_EQ(CallerReads(), "got hello in " + sim_.root().string() + "\n");
  // Its console output went to the screen (the bell it rang stays counted)
  // and the screen is the door's again.
  EXPECT_EQ(machine().screen().bellsRung(), bells + 1);
  EXPECT_EQ(ScreenRow(0), "");
}

TEST_F(HostChild, AFileThatIsNoProgramGivesError11) {
  WriteScript("BROKEN.EXE", "");
  sim_.drive().Write("BROKEN.EXE",
                     "\x7f"
                     "ELF garbage");
  chmod((sim_.root() / "BROKEN.EXE").c_str(), 0755);
  EXPECT_EQ(machine().process().Exec("C:\\BROKEN.EXE", ""), dos::kInvalidFormat);
}

TEST_F(HostChild, AnEndingSignalGoesToTheChildAndThenBackToTheDoor) {
  struct sigaction counting {
  }, saved{};
  counting.sa_handler = CountTerm;
  sigaction(SIGTERM, &counting, &saved);
  gTermsSeen = 0;
  machine().process().SetKillGraceMilliseconds(200);

  struct Case {
    const char* script;
    uint16_t returnCode;
  } cases[] = {
      {"kill -TERM $PPID\nsleep 20\n", 0x0100 | SIGTERM},                // ends by the signal
      {"trap '' TERM\nkill -TERM $PPID\nsleep 20\n", 0x0100 | SIGKILL},  // killed after the grace
  };
  int expectedTerms = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WriteScript("CHILD.EXE", c.script);
    ASSERT_EQ(machine().process().Exec("C:\\CHILD.EXE", ""), dos::kOk);
    EXPECT_EQ(machine().process().TakeReturnCode(), c.returnCode);
    EXPECT_EQ(gTermsSeen, ++expectedTerms);  // raised again for the door's own handling
  }
  sigaction(SIGTERM, &saved, nullptr);
}

TEST_F(HostChild, WhatTheUartAndTheLineHeldReachesTheChildFirst) {
  WriteScript("HSLINK.EXE", "exec timeout 5 dd bs=1 count=40 of=GOT 2>/dev/null\n");
  Uart& uart = *machine().uart(1);
  uart.WritePort(2, 0x01);  // 16550A FIFO on
  uart.WritePort(1, 0x00);
  const std::string start =
      "rz\r**\x18"
      "B00000000000000\r\x8a\x11"
      "0123456789abcdef";
  ASSERT_EQ(send(callerEnd_, start.data(), start.size(), 0), ssize_t(start.size()));
  sim_.RunFor(0.5);  // sixteen bytes into the FIFO, more read from the line
  ASSERT_EQ(uart.ReadPort(5) & 0x01, 0x01);

  ASSERT_EQ(machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  EXPECT_EQ(machine().process().TakeReturnCode(), 0);
  EXPECT_EQ(sim_.drive().Read("GOT"), start);
}

bool ProcessGone(pid_t pid) {
  std::string stat = sim::ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  // Gone, or a zombie nobody has reaped yet: it holds nothing any more.
  return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
}

bool WaitProcessGone(pid_t pid, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (!ProcessGone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<pid_t> ReadPids(const std::string& text) {
  std::vector<pid_t> pids;
  std::istringstream in(text);
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  return pids;
}

// The caller hangs up while the transfer program runs, and the program (and
// what it started) neither reads its line's end nor minds the hang-up.
TEST_F(HostChild, ACallerWhoGoesEndsAChildThatIgnoresItsHangUp) {
  WriteScript("HSLINK.EXE",
              "trap '' HUP TERM INT\nsleep 600 &\necho $$ $! > PIDS\n"
              "while :; do sleep 1; done\n");
  machine().process().SetHangUpGraceMilliseconds(300);
  machine().process().SetKillGraceMilliseconds(300);
  machine().uart(1)->WritePort(1, 0x00);
  std::thread hangUp([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shutdown(callerEnd_, SHUT_RDWR);
  });
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  hangUp.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(machine().process().TakeReturnCode(), 0x0100 | SIGKILL);
  std::vector<pid_t> pids = ReadPids(sim_.drive().Read("PIDS"));
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_TRUE(WaitProcessGone(pids[1], 2)) << "the program it started";
}

// Started under nohup: the door ignores SIGHUP, and so does its child.
TEST_F(HostChild, AnIgnoredSignalIsNotPassedOnAndStaysIgnoredInTheChild) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &saved);
  const char* scripts[] = {
      "kill -HUP $PPID\nsleep 0.5\nexit 0\n",  // the door is hung up meanwhile
      "kill -HUP $$\nexit 0\n",                // the child itself is
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    WriteScript("CHILD.EXE", script);
    ASSERT_EQ(machine().process().Exec("C:\\CHILD.EXE", ""), dos::kOk);
    EXPECT_EQ(machine().process().TakeReturnCode(), 0);
  }
  sigaction(SIGHUP, &saved, nullptr);
}

// The door is killed outright (kill -9) while its child runs: the child, and
// what the child started, end with it even though they ignore the hang-up.
TEST(HostChildOfAKilledDoor, EndsWithTheDoor) {
  sim::TempDirectory directory;
  std::string pidFile = (directory.path() / "PIDS").string();
  pid_t door = fork();
  if (door == 0) {
    HostChildSetup setup;
    setup.program = "/bin/sh";
    setup.arguments = {"-c", "trap '' HUP TERM\nsleep 600 &\necho $$ $! > " + pidFile + "\nwait\n"};
    RunHostChild(setup);
    _exit(0);
  }
  std::vector<pid_t> pids;
  for (int i = 0; i < 500 && pids.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pids = ReadPids(sim::ReadHostFile(pidFile));
  }
  ASSERT_EQ(pids.size(), 2u);
  kill(door, SIGKILL);
  int status;
  waitpid(door, &status, 0);
  for (pid_t pid : pids) {
    EXPECT_TRUE(WaitProcessGone(pid, ChildGroupGuard::kHangUpGraceMilliseconds / 1000.0 + 3));
    kill(pid, SIGKILL);  // not left behind should the test fail
  }
}

TEST(DosReturnCode, KindInTheHighByte) {
  EXPECT_EQ(DosReturnCodeOf(3 << 8), 3);  // exited with 3
  EXPECT_EQ(DosReturnCodeOf(SIGSEGV), 0x0200 | SIGSEGV);
  EXPECT_EQ(DosReturnCodeOf(SIGHUP), 0x0100 | SIGHUP);
}

}  // namespace
}  // namespace pc
