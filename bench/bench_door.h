#pragma once

// What the benchmarks that run the real door share: its child process, and
// the caller's end of a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "mkbbs/bbs_generator.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline void MakeRaw(int fd) {
  termios modes;
  if (tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
}

// Opens the door's pty link once it is there, raw; -1 after `seconds`.
inline int OpenWhenThere(const std::string& path, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
      MakeRaw(fd);
      return fd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// Reads from fd until `text` has arrived; false at end of file or after `seconds`.
inline bool ReadUntil(int fd, std::string& seen, const std::string& text, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    pollfd one{fd, POLLIN, 0};
    if (poll(&one, 1, 50) <= 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Starts the real door on a generated tree, its standard streams on
// /dev/null, in a session of its own. Returns its process id.
inline pid_t StartDoor(const mkbbs::BbsTree& tree) {
  std::string machineVariable = "TANDREL_MACHINE=" + tree.machineFile.string();
  std::string arguments = tree.DoorArguments();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setsid();
    putenv(machineVariable.data());
    execl(TANDREL_BINARY, TANDREL_BINARY, arguments.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

}  // namespace bench
