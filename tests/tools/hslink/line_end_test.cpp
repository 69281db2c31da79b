// hslink when its caller goes away: a hang-up in the middle of a session, a
// line that stands still, and hslink itself killed outright. In each case
// nothing of it may go on holding the line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "host_files.h"
#include "hslink/child_program.h"
#include "sim_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // pid (comm) state ppid ...: the name may hold blanks and brackets.
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent &&
        state != 'Z') {
      children.push_back(std::stoi(name));
    }
  }
  return children;
}

// Alive and not a zombie waiting for a reaper that never comes.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

bool Within(double seconds, const std::function<bool()>& done) {
  auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

enum class LineKind { kSocket, kPty };

// hslink with a large file to send, on a line whose far end is this test's.
class HslinkOnLine {
 public:
  // With `underDoor`, hslink runs as the child of a stand-in for the door,
  // which only waits.
  explicit HslinkOnLine(LineKind kind, bool underDoor = false) {
    std::mt19937 random(7);
    std::string big(4 * 1024 * 1024, '\0');
    for (char& byte : big) byte = static_cast<char>(random());
    sim::WriteHostFile(root_.path() / "C/FILES/BIG.ZIP", big);
    sim::WriteHostFile(root_.path() / "C/NODE1.LST", "C:\\FILES\\BIG.ZIP\r\n");
    std::filesystem::create_directories(root_.path() / "C/WORK");
    sim::WriteHostFile(root_.path() / "m.machine",
                       "[drives]\nC = " + (root_.path() / "C").string() + "\n");
    int doorEnd = OpenLine(kind);
    pid_ = fork();
    if (pid_ == 0 && underDoor && fork() != 0) {
      while (true) pause();
    }
    if (pid_ == 0) {
      dup2(doorEnd, STDIN_FILENO);
      dup2(doorEnd, STDOUT_FILENO);
      int log = open((root_.path() / "hslink.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, STDERR_FILENO);
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      setenv("TANDREL_MACHINE", (root_.path() / "m.machine").c_str(), 1);
      execl(HSLINK_BINARY, HSLINK_BINARY, "-P1", "-UC:\\WORK", "@C:\\NODE1.LST", nullptr);
      _exit(127);
    }
    close(doorEnd);
  }
  ~HslinkOnLine() {
    HangUp();
    if (pid_ > 0 && !exit_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the line until `text` has come.
  bool WaitFor(std::string_view text) {
    std::string seen;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    char buffer[4096];
    while (seen.find(text) == std::string::npos && Clock::now() < deadline) {
      pollfd in{caller_, POLLIN, 0};
      if (poll(&in, 1, 100) <= 0) continue;
      ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen.find(text) != std::string::npos;
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    if (caller_ >= 0) close(caller_);
    caller_ = -1;
  }

  // The exit code once hslink has ended within `seconds`.
  std::optional<int> ExitWithin(double seconds) {
    Within(seconds, [&] {
      int status;
      if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      return true;
    });
    return exit_;
  }
  pid_t pid() const { return pid_; }
  std::string Log() const { return sim::ReadHostFile(root_.path() / "hslink.log"); }

 private:
  // The door's end of the line for hslink; the caller's end stays here.
  int OpenLine(LineKind kind) {
    if (kind == LineKind::kSocket) {
      int pair[2];
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      caller_ = pair[0];
      return pair[1];
    }
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    caller_ = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes;
    tcgetattr(caller_, &modes);
    cfmakeraw(&modes);
    tcsetattr(caller_, TCSANOW, &modes);
    return master;
  }

  sim::TempDirectory root_;
  int caller_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_;
};

const std::string kOffer =
    "**\x18"
    "B00";

// A caller who types while the send starts and then hangs up once left the
// sender spinning and hslink waiting on it for ever.
TEST(HslinkLineEnd, AHangUpDuringTheSendEndsItAndItsSender) {
  for (LineKind kind : {LineKind::kSocket, LineKind::kPty}) {
    const char* name = kind == LineKind::kSocket ? "socket" : "pty";
    HslinkOnLine hslink(kind);
    ASSERT_TRUE(hslink.WaitFor(kOffer)) << name << "\n" << hslink.Log();
    std::vector<pid_t> sender = ChildrenOf(hslink.pid());
    hslink.Send("hello");
    hslink.HangUp();
    EXPECT_EQ(hslink.ExitWithin(10), 1) << name << "\n" << hslink.Log();
    for (pid_t child : sender) EXPECT_FALSE(Running(child)) << name << " child " << child;
    EXPECT_NE(hslink.Log().find("the caller hung up"), std::string::npos) << hslink.Log();
  }
}

// Killed outright, hslink or the door above it: what ran below ends too, and
// the caller's line is free. Today's door kept hslink and its sender on the
// line for a minute and more.
TEST(HslinkLineEnd, NothingOfItOutlivesAKilledHslinkOrDoor) {
  for (bool killTheDoor : {false, true}) {
    HslinkOnLine run(LineKind::kSocket, killTheDoor);
    ASSERT_TRUE(run.WaitFor(kOffer)) << run.Log();
    std::vector<pid_t> below = {run.pid()};
    for (size_t i = 0; i < below.size() && below.size() < 8; ++i) {
      for (pid_t child : ChildrenOf(below[i])) below.push_back(child);
    }
    ASSERT_EQ(below.size(), killTheDoor ? 3u : 2u) << run.Log();
    kill(run.pid(), SIGKILL);
    for (pid_t pid : below) {
      EXPECT_TRUE(Within(5, [&] { return !Running(pid); }))
          << (killTheDoor ? "door" : "hslink") << " killed, " << pid << " runs on";
    }
  }
}

// The relay's own endings, with a child that neither reads nor writes.
TEST(RunChild, EndsAChildWhoseLineIsGoneOrStandsStill) {
  struct Case {
    const char* name;
    bool hangUp;
    std::chrono::milliseconds quietLimit;
    hslink::ChildEnding ending;
  };
  const Case cases[] = {
      {"hang-up", true, std::chrono::milliseconds(0), hslink::ChildEnding::kLineGone},
      {"nothing moves", false, std::chrono::milliseconds(300), hslink::ChildEnding::kStalled},
  };
  for (const Case& c : cases) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    if (c.hangUp) close(pair[0]);
    hslink::ChildWatch watch;
    watch.quietLimit = c.quietLimit;
    auto begun = Clock::now();
    hslink::ChildEnd end = hslink::RunChild({"sleep", "30"}, "", {pair[1], pair[1]}, watch);
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(5)) << c.name;
    EXPECT_EQ(end.ending, c.ending) << c.name;
    EXPECT_FALSE(end.Succeeded()) << c.name;
    close(pair[1]);
    if (!c.hangUp) close(pair[0]);
  }
}

}  // namespace
