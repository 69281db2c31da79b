#pragma once

#include "pc/host/line_address.h"
#include "pc/host/line_connection.h"

namespace pc::host {

// "tcp HOST:PORT": opening the port connects out to HOST:PORT (within a
// bounded time); carrier while the connection lasts.
class TcpConnectLine final : public ConnectionLine {
 public:
  TcpConnectLine(HostAndPort address, int callerWaitMilliseconds)
      : ConnectionLine(callerWaitMilliseconds), address_(std::move(address)) {}
  ~TcpConnectLine() override = default;

 protected:
  int Answer(int waitMilliseconds) override;
  bool DialsOut() const override { return true; }

 private:
  HostAndPort address_;
};

}  // namespace pc::host
