#pragma once

#include <string>

#include "pc/host/line_address.h"
#include "pc/host/line_connection.h"

namespace pc::host {

// "tcp-listen HOST:PORT": listens from the start; opening the port waits a
// bounded time for one caller to connect. Carrier while connected. While it
// has its caller it does not listen, so a second caller is refused at once
// instead of hanging in the kernel's backlog; raising DTR after a hang-up
// listens again.
class TcpListenLine final : public ConnectionLine {
 public:
  TcpListenLine(HostAndPort address, int callerWaitMilliseconds);
  ~TcpListenLine() override;

  bool Listen(std::string& error);
  // The port actually bound (useful when the machine file said 0).
  int boundPort() const;

 protected:
  int Answer(int waitMilliseconds) override;
  int AnswerDescriptor() const override { return listenFd_; }
  void CallTaken() override { StopListening(); }
  void PrepareToAnswer() override;

 private:
  void StopListening();

  HostAndPort address_;
  int listenFd_ = -1;
};

}  // namespace pc::host
