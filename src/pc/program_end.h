#pragma once

#include <cstdint>

namespace pc {

// DOS "terminate with return code". Thrown by Machine::Terminate and caught
// only at the top of the run, where the exit procedures run.
struct ProgramTerminated {
  int exitCode = 0;
};

}  // namespace pc
