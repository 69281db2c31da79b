// The real door's line before and around its caller: a line the host cannot
// give stops the program before the door starts; the answer wait shows on the
// console and Esc ends it; a listening line takes one caller only.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

// A loopback port another program listens on, for as long as this lives.
class TakenPort {
 public:
  // Port 0 in the zeroed address lets the system pick a free port, and getsockname reads back
  // which. If any call fails, port_ stays -1, so a test must check it before use.
  TakenPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 1) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  // The port is free again from here on, so the object must outlive the door that is meant to find
  // it taken.
  ~TakenPort() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

// One connection attempt, no retries: 0 when it was taken, else the errno.
int ConnectOnce(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // errno is read before close, which could change it.
  int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  close(fd);
  return result;
}

// One line the host cannot give. The binding is a function because the work directory and the
// taken port are known only while the test runs.
struct SetupCase {
  const char* name;
  // The machine file's binding, or extra lines for it; the expected message
  // after "FILE:LINE: ", as a regular expression.
  std::string (*binding)(const std::filesystem::path& work, int takenPort);
  std::string extraLines;
  std::string message;
};

// GoogleTest finds this by its name and prints the case's name in its reports instead of the
// struct's raw bytes.
void PrintTo(const SetupCase& c, std::ostream* out) {
  *out << c.name;
}

class LineSetUp : public testing::TestWithParam<SetupCase> {};

// Builds a board with the case's binding, runs the door to its end, then checks the exit code, the
// message and the callers' log.
TEST_P(LineSetUp, IsAStartUpErrorNamingTheLineWithNoSessionLogged) {
  const SetupCase& c = GetParam();
  sim::TempDirectory work;
  TakenPort taken;
  ASSERT_GT(taken.port(), 0);
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.serialBinding = c.binding(work.path(), taken.port());
  options.caller.connectSpeed = 38400;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  // Appended at the end, as the extra lines may open a section of their own, such as [drives].
  std::ofstream(tree.machineFile, std::ios::app) << c.extraLines;
  std::filesystem::path output = work.path() / "output.txt";
  e2e::ChildProcess door({TANDREL_BINARY, tree.DoorArguments()},
                         {"TANDREL_MACHINE=" + tree.machineFile.string()}, output);
  EXPECT_EQ(door.WaitExit(20), 1);
  std::string said = e2e::ReadHostFile(output);
  // PORT and WORK stand in for values of this run: with port 40123, "127\.0\.0\.1:PORT" becomes
  // "127\.0\.0\.1:40123".
  std::string message =
      std::regex_replace(c.message, std::regex("PORT"), std::to_string(taken.port()));
  message = std::regex_replace(message, std::regex("WORK"), work.path().string());
  // The line number is left open as [0-9]+, while the closing newline makes the message end where
  // the pattern does.
  EXPECT_TRUE(std::regex_search(
      said, std::regex("^tandrel: " + tree.machineFile.string() + ":[0-9]+: " + message + "\n")))
      << said;
  EXPECT_EQ(said.find("waiting"), std::string::npos) << "the door never started: " << said;
  std::string log = e2e::ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  EXPECT_EQ(log.find("opened"), std::string::npos) << log;
  EXPECT_EQ(log.find("Lost Carrier"), std::string::npos) << log;
}

// The drive root case gives a pty link in a directory that exists, so the root is the only thing
// to fail.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineSetUp,
    testing::Values(
        SetupCase{"TcpPortInUse",
                  [](const std::filesystem::path&, int port) {
                    return "tcp-listen 127.0.0.1:" + std::to_string(port);
                  },
                  "", "COM1: cannot listen on 127\\.0\\.0\\.1:PORT: Address already in use"},
        SetupCase{"PtyLinkInAMissingDirectory",
                  [](const std::filesystem::path& work, int) {
                    return "pty " + (work / "no-such-dir" / "com1").string();
                  },
                  "", "COM1: cannot link WORK/no-such-dir/com1: No such file or directory"},
        SetupCase{"MissingDriveRoot",
                  [](const std::filesystem::path& work, int) {
                    return "pty " + (work / "com1").string();
                  },
                  "[drives]\nQ = /no/such/root\n",
                  "Q: drive root /no/such/root cannot be used: No such file or directory"}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST(ListeningLine, ASecondCallerIsRefusedAtOnceWhileTheFirstIsServed) {
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  e2e::DoorOnLine door(work.path() / "bbs", "tcp-listen 127.0.0.1:" + std::to_string(port));
  std::optional<e2e::CallerLine> first = e2e::CallerLine::ConnectTcp(port, 20);
  ASSERT_TRUE(first);
  // The menu shows that the first caller is being served before the second one tries.
  ASSERT_TRUE(first->WaitFor("Enter Command [ ")) << door.Output();
  // A socket still listening would let the system complete the connection, and the result would be
  // 0; refusal shows that the door stopped listening once it had its caller.
  EXPECT_EQ(ConnectOnce(port), ECONNREFUSED);
  first->Send("Q");
  EXPECT_EQ(door.process().WaitExit(20), 0) << door.Output();
}

TEST(AnswerWait, TheConsoleStatusRowCountsDownAndEscEndsTheRunAsTheSysOpsAbort) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.consoleMode = "terminal";
  options.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port);
  options.caller.connectSpeed = 38400;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  std::filesystem::path exitFile = work.path() / "exit.txt";
  // The exit code goes to a ".part" file that is then renamed, so exitFile appears only when it is
  // complete. The sleep keeps the pane readable after the door ends.
  std::string command = "TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                        ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                        "; echo $? > " + ShellQuoted(exitFile.string() + ".part") + "; mv " +
                        ShellQuoted(exitFile.string() + ".part") + " " +
                        ShellQuoted(exitFile.string()) + "; sleep 60";
  e2e::TmuxPane pane(command);
  std::string name = "COM1 (tcp-listen 127.0.0.1:" + std::to_string(port) + ")";
  ASSERT_TRUE(pane.WaitFor(" " + name + ": waiting for a caller, ")) << pane.Capture();
  std::string screen = pane.Capture();
  std::smatch seconds;
  std::string row = e2e::Row(screen, 25);
  // The group catches the seconds left, which the checks below use.
  ASSERT_TRUE(std::regex_search(row, seconds, std::regex("caller, ([0-9]+) s left +Esc aborts")))
      << screen;
  EXPECT_LE(std::stoi(seconds[1]), 30);
  // If the row first showed 28, this waits for 26, so a row that is drawn once and never updated
  // fails.
  EXPECT_TRUE(pane.WaitFor("caller, " + std::to_string(std::stoi(seconds[1]) - 2) + " s left"))
      << "the seconds count down: " << pane.Capture();

  pane.Keys("Escape");
  ASSERT_TRUE(e2e::WaitForPath(exitFile, 10)) << pane.Capture();
  std::string log = e2e::ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  // The abort must show in the log as well as in the exit code of 1 below.
  EXPECT_NE(log.find("User Abort.  Aborting!!!"), std::string::npos) << log;
  EXPECT_EQ(ConnectOnce(port), ECONNREFUSED) << "the door no longer listens";
  std::ifstream exitText(exitFile);
  // Starts at -1, so an empty file cannot pass for an exit code.
  int code = -1;
  exitText >> code;
  EXPECT_EQ(code, 1) << pane.Capture();
}

}  // namespace
