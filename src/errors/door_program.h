#pragma once

#include "pc/machine.h"
#include "run/run_door.h"

namespace errors {

// The whole program on a machine that is already built: the door's run with
// the runtime error reporter among its support layers, under the top of the
// run. Returns the exit code the BBS sees. `main` and the tests' door fixture
// both come through here, so a test runs exactly what the program runs.
int RunDoorProgram(pc::Machine& machine, run::UpperFloors upper);

}  // namespace errors
