#pragma once

#include <string>
#include <string_view>

#include "run/door_state.h"

namespace transfer {

inline constexpr std::string_view kTransferProgramName = "HSLINK.EXE";
inline constexpr std::string_view kSwapFileName = "TANDREL.SWP";

// The transfer program's parameters, each piece with its own leading blank:
// the port, the upload directory, the send list when something is queued, and
// the area directory list when duplicate checks are on and it was written.
std::string HsLinkParameters(const run::DoorState& state);

// The swap file: in TEMP, or TMP when TEMP is empty or unset, or else in the
// current directory. Each value is one of the machine's environment.
std::string SwapFileName(std::string_view temp, std::string_view tmp);

}  // namespace transfer
