#include "caller/line_target.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

namespace caller {
namespace {

constexpr int kRetryMilliseconds = 20;

bool ParseHostAndPort(const std::string& text, LineTarget& target) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  int port = 0;
  auto [end, failure] = std::from_chars(first, last, port);
  if (failure != std::errc() || end != last || port < 1 || port > 65535) return false;
  target.kind = LineTarget::Kind::kTcp;
  target.host = text.substr(0, colon);
  if (target.host.size() > 2 && target.host.front() == '[' && target.host.back() == ']') {
    target.host = target.host.substr(1, target.host.size() - 2);
  }
  target.port = port;
  return true;
}

int OpenDevice(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return -1;
  }
  // The door's bytes are raw, and so are the caller's keys.
  termios modes;
  if (tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
  return fd;
}

int ConnectTcp(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int failure = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (failure != 0) {
    error = host + ": " + gai_strerror(failure);
    return -1;
  }
  int fd = -1;
  for (addrinfo* one = found; one != nullptr && fd < 0; one = one->ai_next) {
    fd = socket(one->ai_family, one->ai_socktype | SOCK_CLOEXEC, one->ai_protocol);
    if (fd >= 0 && connect(fd, one->ai_addr, one->ai_addrlen) != 0) {
      error = host + ":" + std::to_string(port) + ": " + std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return fd;
}

}  // namespace

bool ParseLineTarget(const std::string& text, LineTarget& target, std::string& error) {
  target = LineTarget{};
  if (text.starts_with("tcp ")) {
    if (ParseHostAndPort(text.substr(4), target)) return true;
  } else if (text.starts_with("pty ") || text.starts_with("tty ")) {
    target.path = text.substr(4);
    if (!target.path.empty()) return true;
  } else if (text.find('/') != std::string::npos) {
    target.path = text;
    return true;
  } else if (ParseHostAndPort(text, target)) {
    return true;
  }
  error = "not a line: \"" + text + "\" (give a device path or HOST:PORT)";
  return false;
}

int OpenLine(const LineTarget& target, int waitMilliseconds, std::string& error) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  while (true) {
    int fd = target.kind == LineTarget::Kind::kTcp ? ConnectTcp(target.host, target.port, error)
                                                   : OpenDevice(target.path, error);
    if (fd >= 0 || std::chrono::steady_clock::now() >= deadline) return fd;
    poll(nullptr, 0, kRetryMilliseconds);
  }
}

}  // namespace caller
