/*
 * Turns HOST:PORT text into resolved addresses and those into TCP sockets, listening or connected.
 * Both socket makers walk the resolver's list in its order, return the first entry that works and
 * close a descriptor that fails before trying the next. A returned descriptor belongs to the
 * caller, while the address list is freed on every way out.
 */
#include "pc/host/line_address.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host/line_stream.h"

namespace pc::host {
namespace {

// Owns the resolver's list. A failed lookup leaves `first` null, and freeaddrinfo is not promised
// to accept that.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first) freeaddrinfo(first);
  }
};

bool Resolve(const HostAndPort& address, bool passive, AddressList& list, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  // A null host with AI_PASSIVE resolves to the wildcard address; without that flag it resolves to
  // loopback.
  bool anyHost = address.host.empty() || address.host == "*";
  int result = getaddrinfo(anyHost ? nullptr : address.host.c_str(), address.port.c_str(), &hints,
                           &list.first);
  if (result != 0) {
    error = "cannot resolve " + address.host + ":" + address.port + ": " + gai_strerror(result);
    return false;
  }
  return true;
}

bool WaitConnected(int fd, int waitMilliseconds) {
  pollfd one{fd, POLLOUT, 0};
  // A timeout (0) and a failed poll (-1) both count as not connected. A refused connection also
  // ends the poll, so only SO_ERROR tells success from failure.
  if (poll(&one, 1, waitMilliseconds) <= 0) return false;
  int failure = 0;
  socklen_t size = sizeof failure;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0;
}

}  // namespace

bool SplitHostAndPort(const std::string& text, HostAndPort& out) {
  size_t colon = text.rfind(':');
  // ":23" passes with an empty host; "host:" and text without a colon are refused before `out` is
  // touched.
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  out.host = text.substr(0, colon);
  out.port = text.substr(colon + 1);
  if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']') {
    out.host = out.host.substr(1, out.host.size() - 2);
  }
  return true;
}

int ListenTcp(const HostAndPort& address, std::string& error) {
  AddressList list;
  if (!Resolve(address, true, list, error)) return -1;
  for (addrinfo* entry = list.first; entry != nullptr; entry = entry->ai_next) {
    int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    // Lets the port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, entry->ai_addr, entry->ai_addrlen) == 0 && listen(fd, 1) == 0 &&
        MakeNonBlocking(fd)) {
      return fd;
    }
    // errno has to be read before close(), which may overwrite it.
    error = "cannot listen on " + address.host + ":" + address.port + ": " + std::strerror(errno);
    close(fd);
  }
  if (error.empty()) error = "cannot listen on " + address.host + ":" + address.port;
  return -1;
}

int ConnectTcp(const HostAndPort& address, int waitMilliseconds, std::string& error) {
  AddressList list;
  if (!Resolve(address, false, list, error)) return -1;
  for (addrinfo* entry = list.first; entry != nullptr; entry = entry->ai_next) {
    int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) continue;
    // Set before connect(), so that the wait is bounded by poll instead of the kernel's own
    // timeout. The bound is for each address: two silent ones at 30000 ms can take 60 seconds.
    MakeNonBlocking(fd);
    int result = connect(fd, entry->ai_addr, entry->ai_addrlen);
    if (result == 0 || (errno == EINPROGRESS && WaitConnected(fd, waitMilliseconds))) {
      TuneCallerSocket(fd);
      return fd;
    }
    error = "cannot connect to " + address.host + ":" + address.port;
    close(fd);
  }
  return -1;
}

void TuneCallerSocket(int fd) {
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

}  // namespace pc::host
