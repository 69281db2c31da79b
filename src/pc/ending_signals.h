#pragma once

#include "pc/machine.h"

namespace pc {

// While alive, SIGHUP, SIGINT, SIGQUIT and SIGTERM (the BBS hanging up or
// killing the door, the terminal closing, keys of a terminal that still sends
// signals) first run the machine's emergency cleanups, so that the host
// terminal and the lines are put back, and then end the process by the same
// signal, as they would have without a handler. A signal that is ignored or
// handled by someone else when the guard starts is left as it is. One guard
// at a time: a second one stays inactive.
class EndingSignalGuard {
 public:
  explicit EndingSignalGuard(Machine& machine);
  ~EndingSignalGuard();
  EndingSignalGuard(const EndingSignalGuard&) = delete;
  EndingSignalGuard& operator=(const EndingSignalGuard&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace pc
