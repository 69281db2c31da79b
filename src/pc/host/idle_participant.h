#pragma once

#include <poll.h>

#include <vector>

namespace pc {

// A device or binding that Machine::Idle gives a turn on every pass.
class IdleParticipant {
 public:
  virtual ~IdleParticipant() = default;
  // Moves what is ready between the host and the model; never blocks.
  virtual void Service() = 0;
  // Host descriptors whose readiness should end the idle wait early.
  virtual void AddPollDescriptors(std::vector<pollfd>& fds) { (void)fds; }
};

}  // namespace pc
