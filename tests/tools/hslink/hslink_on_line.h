#pragma once

// hslink on a line whose far end is the test's: the caller's end of a socket
// pair or of a pseudo-terminal, hslink's standard input and output on the
// other, as the door runs it.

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
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host_files.h"
#include "sim_machine.h"

namespace hslink_test {

using Clock = std::chrono::steady_clock;

// A process's /proc stat line; empty once it is gone. Read with plain system
// calls: a process that ends between the open and the read fails the read
// (ESRCH), which a file stream's iterator throws on.
inline std::string ProcessStat(const std::string& pid) {
  std::string text;
  int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[512];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

// Processes whose parent is `parent`, from /proc.
inline std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code failure;
  for (std::filesystem::directory_iterator entry("/proc", failure), end; !failure && entry != end;
       entry.increment(failure)) {
    std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string text = ProcessStat(name);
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
inline bool Running(pid_t pid) {
  std::string text = ProcessStat(std::to_string(pid));
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

inline bool Within(double seconds, const std::function<bool()>& done) {
  auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

enum class LineKind { kSocket, kPty };

// How hslink is started: on which kind of line, under a stand-in for the
// door (which only waits) or straight under the test, with a large file to
// send or none, and with what else in its machine file.
struct HslinkStart {
  LineKind line = LineKind::kSocket;
  bool underDoor = false;
  bool sendsAFile = true;
  std::string machineLines = "";
  bool hangUpSignalIgnored = false;  // started as under nohup
};

class HslinkOnLine {
 public:
  explicit HslinkOnLine(const HslinkStart& start) {
    std::vector<std::string> argv = {HSLINK_BINARY, "-P1", "-UC:\\WORK"};
    if (start.sendsAFile) {
      std::mt19937 random(7);
      std::string big(4 * 1024 * 1024, '\0');
      for (char& byte : big) byte = static_cast<char>(random());
      sim::WriteHostFile(Drive() / "FILES/BIG.ZIP", big);
      sim::WriteHostFile(Drive() / "NODE1.LST", "C:\\FILES\\BIG.ZIP\r\n");
      argv.push_back("@C:\\NODE1.LST");
    }
    std::filesystem::create_directories(Work());
    sim::WriteHostFile(root_.path() / "m.machine",
                       "[drives]\nC = " + Drive().string() + "\n" + start.machineLines);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    std::string log = (root_.path() / "hslink.log").string();
    std::string machine = (root_.path() / "m.machine").string();
    int doorEnd = OpenLine(start.line);
    pid_ = fork();
    if (pid_ == 0 && start.underDoor && fork() != 0) {
      while (true) pause();
    }
    if (pid_ == 0) {
      dup2(doorEnd, STDIN_FILENO);
      dup2(doorEnd, STDOUT_FILENO);
      int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(logFd, STDERR_FILENO);
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      setenv("TANDREL_MACHINE", machine.c_str(), 1);
      if (start.hangUpSignalIgnored) signal(SIGHUP, SIG_IGN);
      execv(args[0], args.data());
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

  // Reads the line until `text` has come after what the last wait found.
  bool WaitFor(std::string_view text, double seconds = 20) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    char buffer[4096];
    while (seen_.find(text, from_) == std::string::npos && Clock::now() < deadline) {
      pollfd in{caller_, POLLIN, 0};
      if (poll(&in, 1, 100) <= 0) continue;
      ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen_.append(buffer, static_cast<size_t>(n));
    }
    size_t at = seen_.find(text, from_);
    if (at == std::string::npos) return false;
    from_ = at + text.size();
    return true;
  }
  // Takes what comes from the line for a while.
  void ReadFor(double seconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    char buffer[4096];
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      pollfd in{caller_, POLLIN, 0};
      if (poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
      ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) return;
      seen_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Everything read from the line so far.
  const std::string& Seen() const { return seen_; }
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
  std::filesystem::path Drive() const { return root_.path() / "C"; }
  std::filesystem::path Work() const { return Drive() / "WORK"; }
  std::filesystem::path Outside() const { return root_.path() / "outside"; }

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
  std::string seen_;
  size_t from_ = 0;
  int caller_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_;
};

}  // namespace hslink_test
