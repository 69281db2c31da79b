#pragma once

#include <string>
#include <vector>

#include "hslink/command_line.h"
#include "hslink/dos_paths.h"

namespace hslink {

// The host files to send, in the order asked, and why anything asked for
// cannot be sent. A file named twice is sent once.
struct SendPlan {
  std::vector<std::string> hostFiles;
  std::vector<std::string> problems;
};

SendPlan PlanSends(const CommandLine& line, const DosPaths& paths);

}  // namespace hslink
