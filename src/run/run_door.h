#pragma once

#include <functional>

#include "pc/machine.h"

namespace run {

// What the floors above the run hand it at the start: the run calls each at
// its place in the order of the run. Empty ones are skipped.
struct UpperFloors {
  // Among the support layers, after the serial driver's exit procedure, so
  // that the reporter runs before the ports are closed.
  std::function<void()> installErrorReporter;
};

// One run of the door on this machine, from the support layers' start to the
// end of the run. Ends by pc::Machine::Terminate (through CloseDoor or
// AbortDoor); returns only if the main menu ever returns.
void RunDoor(pc::Machine& machine, const UpperFloors& upper);

}  // namespace run
