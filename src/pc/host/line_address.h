#pragma once

#include <string>

namespace pc::host {

struct HostAndPort {
  std::string host;  // empty, "*" or "0.0.0.0": every interface (when listening)
  std::string port;
};

// "HOST:PORT", the port after the last colon; "[::1]:23" for IPv6 literals.
bool SplitHostAndPort(const std::string& text, HostAndPort& out);

// A TCP socket bound and listening, or connected; -1 with `error` set.
int ListenTcp(const HostAndPort& address, std::string& error);
int ConnectTcp(const HostAndPort& address, int waitMilliseconds, std::string& error);
// TCP_NODELAY, so that an echoed key leaves at once.
void TuneCallerSocket(int fd);

}  // namespace pc::host
