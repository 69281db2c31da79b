// Host programs run by EXEC: the caller's line as standard input and output,
// the console as standard error, the return code, and the ending signals.
#include "pc/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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
  WriteScript("HSLINK.EXE",
              "read line\necho \"got $line in $(pwd)\"\necho \"HS/Link $1 $2\" >&2\nexit 7\n");
  ASSERT_EQ(send(callerEnd_, "hello\n", 6, 0), 6);
  machine().uart(1)->WritePort(1, 0x00);  // the driver has let go of the port
  ASSERT_EQ(machine().process().Exec("C:\\HSLINK.EXE", " -P1 -UC:\\W\\"), dos::kOk);
  EXPECT_EQ(machine().process().TakeReturnCode(), 7);
  EXPECT_EQ(CallerReads(), "got hello in " + sim_.root().string() + "\n");
  EXPECT_EQ(ScreenRow(0), "HS/Link -P1 -UC:\\W\\");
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

TEST(DosReturnCode, KindInTheHighByte) {
  EXPECT_EQ(DosReturnCodeOf(3 << 8), 3);  // exited with 3
  EXPECT_EQ(DosReturnCodeOf(SIGSEGV), 0x0200 | SIGSEGV);
  EXPECT_EQ(DosReturnCodeOf(SIGHUP), 0x0100 | SIGHUP);
}

}  // namespace
}  // namespace pc
