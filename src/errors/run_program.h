#pragma once

#include <functional>

#include "pc/machine.h"

namespace errors {

// The top of the run: runs the program, turns every way it can end (DOS
// termination, a runtime failure, a fatal signal) into the exit procedures
// run in reverse order and the exit code the BBS sees.
int RunProgram(pc::Machine& machine, const std::function<void()>& program);

}  // namespace errors
