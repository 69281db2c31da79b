#pragma once

#include "pc/machine.h"

namespace pc {

// While alive, SIGHUP, SIGINT, SIGQUIT and SIGTERM (the BBS hanging up or
// killing the door, the terminal closing, keys of a terminal that still sends
// signals) are caught. While the run has asked to be told (Graceful), a first
// SIGHUP, SIGINT or SIGTERM is only noted, for the machine's next idle pass to
// hand to the run, which closes itself. Otherwise, and for a second signal or
// SIGQUIT, the machine's emergency cleanups run, so that the host terminal
// and the lines are put back, and the process ends by the same signal, as it
// would have without a handler. A signal that is ignored or handled by
// someone else when the guard starts is left as it is. One guard at a time: a
// second one stays inactive.
class EndingSignalGuard {
 public:
  explicit EndingSignalGuard(Machine& machine);
  ~EndingSignalGuard();
  EndingSignalGuard(const EndingSignalGuard&) = delete;
  EndingSignalGuard& operator=(const EndingSignalGuard&) = delete;

  bool active() const { return active_; }
  // Whether a first ending signal is noted for the run rather than ending
  // the process.
  static void SetGraceful(bool graceful);
  // The noted signal (SIGHUP, SIGINT or SIGTERM), or 0; it stays noted, so
  // that another signal takes the emergency path.
  static int PendingSignal();

 private:
  bool active_ = false;
};

}  // namespace pc
