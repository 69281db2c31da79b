#pragma once

// The small pieces every benchmark needs: timing, whole files, a loopback
// port, and a stand-in for the run for benchmarks that build one floor alone.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The CPU time of the calling thread: the door's own work, without the far
// end's.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that compress to nothing and hold every value: what a transfer moves.
inline std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t value = random();
    std::memcpy(&bytes[i], &value, 8);
  }
  return bytes;
}

// Reads fd into `seen` until it holds `text`; false at the stream's end or
// after `seconds`.
inline bool WaitFor(int fd, std::string& seen, const std::string& text, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// A figure is only worth reporting when the run did what it should.
inline void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// A loopback port nobody listens on now, for a line to listen on.
inline int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// A connection to a loopback port that may not be listened on yet, with
// Nagle's delay off as a caller's terminal program has it; -1 when nobody
// listens within `seconds`.
inline int DialLoopback(int port, double seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  while (Clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return fd;
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// The figures of several runs, reported as min / median / max.
struct Series {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  std::string Text(const char* format) const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    auto one = [&](double value) {
      char part[48];
      std::snprintf(part, sizeof part, format, value);
      return std::string(part);
    };
    return one(sorted.front()) + " / " + one(sorted[sorted.size() / 2]) + " / " +
           one(sorted.back());
  }
};

// An area listing of `lines` entries in the door's own entry form: the name
// in 12 columns, the size right aligned in 9, so that the size's comma is
// the 18th character and the line takes the listing's column colours.
inline std::string ListingText(int lines) {
  std::string text;
  char line[128];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line,
                  "GAME%04d.ZIP   12,345  03-07-94  Space game with VGA "
                  "graphics, part %d\r\n",
                  i % 10000, i);
    text += line;
  }
  return text;
}

}  // namespace bench
