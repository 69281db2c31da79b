#pragma once

#include <functional>

#include "pc/machine.h"
#include "run/floor_commands.h"

namespace run {

class Door;

// What the floors above the run hand it at the start: the run calls each at
// its place in the order of the run. Empty ones are skipped.
struct UpperFloors {
  // Among the support layers, after the serial driver's exit procedure, so
  // that the reporter runs before the ports are closed.
  std::function<void()> installErrorReporter;
  // The queue, transfer and console floors, built by the door's constructor,
  // after the reporter, so that the swap executor's exit procedure runs first.
  FloorFactory floors;
};

// The support layers and the door, made as the run makes them, up to the
// point where the door starts. They live until the exit procedures run.
Door& PrepareRun(pc::Machine& machine, const UpperFloors& upper);

// One run of the door on this machine, from the support layers' start to the
// end of the run. Ends by pc::Machine::Terminate (through CloseDoor or
// AbortDoor); returns only if the main menu ever returns.
void RunDoor(pc::Machine& machine, const UpperFloors& upper);

}  // namespace run
