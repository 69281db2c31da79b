#pragma once

// The caller's end of a door's pseudo-terminal, as the benchmarks use it.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

}  // namespace bench
