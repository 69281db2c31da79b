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
  // Whether the last Service finished something that a waiting loop may be
  // waiting for and that no interrupt or key tells of: a transmitter whose
  // last character the host has just taken. The idle wait then ends at once
  // instead of sleeping out the tick.
  virtual bool Settled() const { return false; }
  // Whether the machine's background work must wait (a program runs beside
  // the machine, and has the disk and the processor to itself meanwhile).
  virtual bool HoldsIdleWork() const { return false; }
};

}  // namespace pc
