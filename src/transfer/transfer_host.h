#pragma once

#include "term/door_control.h"

namespace transfer {

// What the transfer needs of the run around it, besides the door's state and
// the machine: the ways out, and the pieces of the screen frame and of the
// close that the run owns.
class TransferHost : public term::DoorControl {
 public:
  virtual void ShowBanner() = 0;
  virtual void DrawCallerStatus() = 0;
  // Returns only when the caller turns back; otherwise the door closes.
  virtual void GoodbyeCountdown() = 0;
};

}  // namespace transfer
