#pragma once

#include <functional>

#include "pc/machine.h"
#include "run/door_state.h"

namespace console {

// What the SysOp console needs of the run: the machine, the door's record,
// and the one piece of the screen frame it redraws.
struct ConsoleContext {
  pc::Machine& machine;
  run::DoorState& state;
  std::function<void()> drawCallerStatus;
};

}  // namespace console
