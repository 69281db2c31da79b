#pragma once

#include <cstdint>

#include "run/door_state.h"

namespace transfer {

// The queue operations the settlement needs.
int32_t EstimateTransferSeconds(const run::DoorState& state, int32_t bytes);
// Both queues and their totals emptied; the downloads counted today stay.
void ClearQueues(run::DoorState& state);

}  // namespace transfer
