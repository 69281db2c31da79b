/*
 * Holds a listening socket only while there is no caller: PrepareToAnswer opens it, Answer polls
 * it and accepts one connection, and CallTaken closes it. They share listenFd_, where -1 means not
 * listening.
 */
#include "pc/host/line_tcp_listen.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace pc::host {

TcpListenLine::TcpListenLine(HostAndPort address, int callerWaitMilliseconds)
    : ConnectionLine(callerWaitMilliseconds), address_(std::move(address)) {}

TcpListenLine::~TcpListenLine() {
  StopListening();
}

void TcpListenLine::StopListening() {
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

void TcpListenLine::PrepareToAnswer() {
  if (listenFd_ >= 0) return;
  std::string ignored;
  // Without a socket there is nothing to poll, so a failed Listen ends answering.
  if (!Listen(ignored)) StopAnswering();
}

bool TcpListenLine::Listen(std::string& error) {
  listenFd_ = ListenTcp(address_, error);
  // Listening again after a hang-up takes the same port, also when the
  // machine file let the system choose it.
  if (listenFd_ >= 0) address_.port = std::to_string(boundPort());
  return listenFd_ >= 0;
}

int TcpListenLine::boundPort() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (listenFd_ < 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return -1;
  }
  // The family tells which struct the kernel filled in; either holds the port in network byte
  // order.
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

int TcpListenLine::Answer(int waitMilliseconds) {
  if (listenFd_ < 0) return -1;
  pollfd one{listenFd_, POLLIN, 0};
  // Zero is a time-out and a negative result an interrupted or failed poll: no caller this time.
  if (poll(&one, 1, waitMilliseconds) <= 0) return -1;
  int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) TuneCallerSocket(fd);
  return fd;
}

}  // namespace pc::host
