#include "caller/telnet_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <thread>

#include "pc/host/line_telnet.h"

namespace caller {
namespace {

bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The door's side is `line`, the plain side `plain`: bytes from the line
// lose their commands, bytes to it are escaped.
void RelayTelnet(int line, int plain) {
  pc::host::TelnetLayer telnet(pc::host::TelnetLayer::Side::kCaller);
  pc::host::LineBytes toPlain, toLine;
  telnet.Begin(toLine);
  uint8_t buffer[65536];
  while (true) {
    pollfd fds[2] = {{line, POLLIN, 0}, {plain, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    toPlain.clear();
    toLine.clear();
    if (fds[0].revents != 0) {
      ssize_t n = read(line, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      telnet.FromCaller(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), toPlain, toLine);
    } else if (fds[1].revents != 0) {
      ssize_t n = read(plain, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      telnet.ToCaller(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), toLine);
    }
    if (!WriteAll(plain, toPlain.data(), toPlain.size())) break;
    if (!WriteAll(line, toLine.data(), toLine.size())) break;
  }
  close(line);
  shutdown(plain, SHUT_RDWR);
  close(plain);
}

}  // namespace

int SpeakTelnet(int lineFd) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  std::thread(RelayTelnet, lineFd, pair[1]).detach();
  return pair[0];
}

}  // namespace caller
