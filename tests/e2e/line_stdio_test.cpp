// COM1 = stdio: the real door with its caller on standard input and output,
// as a BBS's stdio door or an SSH forced command runs it; here a socket pair.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

// The door with one end of a socket pair as its standard input and output,
// its standard error in a file; the test holds the other end.
class DoorOnStdio {
 public:
  explicit DoorOnStdio(const std::filesystem::path& directory) {
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.serialBinding = "stdio";
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = true;
    tree_ = mkbbs::GenerateBbsDirectory(directory / "bbs", options);
    // Built before the fork, since putenv keeps a pointer into this string rather than a copy; it
    // must stay alive until the exec.
    std::string machine = "TANDREL_MACHINE=" + tree_.machineFile.string();
    std::string arguments = tree_.DoorArguments();
    errors_ = (directory / "errors.txt").string();
    int pair[2];
    // Close-on-exec drops both original descriptors in the door, while the dup2 copies on 0 and 1
    // survive. If the door inherited the test's end, HangUp would not end its input.
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pair[1], 0);
      dup2(pair[1], 1);
      int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, 2);
      // A session of its own leaves the door without a controlling terminal, so the one running
      // the tests is out of its reach.
      setsid();
      putenv(machine.data());
      execl(TANDREL_BINARY, TANDREL_BINARY, arguments.c_str(), static_cast<char*>(nullptr));
      // Reached only when exec fails; _exit keeps the forked copy of the test program from running
      // exit handlers or flushing its buffers twice.
      _exit(127);
    }
    // With this copy closed, the door's exit shows up as end of file in WaitFor.
    close(pair[1]);
    caller_ = pair[0];
  }
  ~DoorOnStdio() {
    if (caller_ >= 0) close(caller_);
    // A set status_ means the child is already reaped, and its pid may belong to another process.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Searches all output since the start, so text that came earlier matches at once. Polling in 100
  // ms slices keeps the 20-second deadline in force while the door is silent.
  bool WaitFor(const std::string& text) {
    auto deadline = e2e::DeadlineIn(20);
    while (received_.find(text) == std::string::npos && e2e::Clock::now() < deadline) {
      pollfd one{caller_, POLLIN, 0};
      if (poll(&one, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) return false;
      received_.append(buffer, static_cast<size_t>(n));
    }
    return received_.find(text) != std::string::npos;
  }
  void Send(const std::string& keys) { (void)!write(caller_, keys.data(), keys.size()); }
  void HangUp() {
    close(caller_);
    // Keeps the destructor from closing the descriptor a second time.
    caller_ = -1;
  }
  // Empty if the door still runs after 20 seconds, -1 if a signal ended it, otherwise its exit
  // code.
  std::optional<int> WaitExit() {
    auto deadline = e2e::DeadlineIn(20);
    while (!status_ && e2e::Clock::now() < deadline) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }
  const std::string& received() const { return received_; }
  std::string Errors() const { return e2e::ReadHostFile(errors_); }
  std::string Log() const {
    return e2e::ReadHostFile(tree_.HostPath(tree_.bbsDirectory + "CALLERS.TMP"));
  }

 private:
  mkbbs::BbsTree tree_;
  std::string errors_;
  pid_t pid_ = -1;
  int caller_ = -1;
  std::string received_;
  // Set once, when WaitExit reaps the door; later calls return it without waiting.
  std::optional<int> status_;
};

TEST(StdioLine, TheCallerOnStandardInputAndOutputGetsTheDoorAndNoConsoleByte) {
  sim::TempDirectory work;
  DoorOnStdio door(work.path());
  ASSERT_TRUE(door.WaitFor("Enter Command [ ")) << door.received() << door.Errors();
  EXPECT_EQ(door.received()[0], '\f') << "the door's first byte comes first";
  EXPECT_EQ(door.received().find("\x1b[?"), std::string::npos) << "no console sequence";
  door.Send("Q");
  EXPECT_EQ(door.WaitExit(), 0) << door.Errors();
}

TEST(StdioLine, StandardInputEndingIsALostCarrier) {
  sim::TempDirectory work;
  DoorOnStdio door(work.path());
  ASSERT_TRUE(door.WaitFor("Enter Command [ ")) << door.received() << door.Errors();
  door.HangUp();
  EXPECT_EQ(door.WaitExit(), 1) << door.Errors();
  EXPECT_NE(door.Log().find("Lost Carrier!  Aborting!!!"), std::string::npos) << door.Log();
}

}  // namespace
