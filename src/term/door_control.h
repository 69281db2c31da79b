#pragma once

#include <cstdint>

#include "term/abort_reason.h"

namespace term {

// What the caller's terminal needs of the run that owns it: the two ways out
// of the door, and the caller's time. The run implements it.
class DoorControl {
 public:
  virtual ~DoorControl() = default;
  [[noreturn]] virtual void AbortDoor(AbortReason reason) = 0;
  [[noreturn]] virtual void CloseDoor(bool aborting) = 0;
  // TimeLeftTimer has run out.
  virtual bool TimeIsUp() = 0;
};

}  // namespace term
