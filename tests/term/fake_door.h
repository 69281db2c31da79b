#pragma once

#include <cstdint>

#include "term/door_control.h"

namespace term {

// How a test sees the door end: AbortDoor and CloseDoor throw this.
struct DoorEnded {
  bool aborting = false;
  uint8_t reason = 0;  // 0 for CloseDoor
};

class FakeDoor : public DoorControl {
 public:
  [[noreturn]] void AbortDoor(AbortReason reason) override {
    throw DoorEnded{true, ReasonNumber(reason)};
  }
  [[noreturn]] void CloseDoor(bool aborting) override { throw DoorEnded{aborting, 0}; }
  bool TimeIsUp() override { return timeUp; }

  bool timeUp = false;
};

}  // namespace term
