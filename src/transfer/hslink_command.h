#pragma once

#include <string>
#include <string_view>

#include "run/door_state.h"

namespace transfer {

inline constexpr std::string_view kTransferProgramName = "HSLINK.EXE";

// The transfer program's parameters, each piece with its own leading blank:
// the port, the upload directory, the send list when something is queued, and
// the area directory list when duplicate checks are on and it was written.
std::string HsLinkParameters(const run::DoorState& state);

}  // namespace transfer
