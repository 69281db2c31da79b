#include "pc/host/line_tcp_connect.h"

namespace pc::host {

int TcpConnectLine::Answer(int waitMilliseconds) {
  // Idle passes do not dial; only opening the port (DTR raised) does.
  if (waitMilliseconds <= 0) return -1;
  std::string ignored;
  return ConnectTcp(address_, waitMilliseconds, ignored);
}

}  // namespace pc::host
