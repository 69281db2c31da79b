#pragma once

#include <cstdint>

namespace queues {

// Seconds one file of `bytes` takes to send at `charsPerSecond`, after the
// transfer protocol's model: 1024-byte blocks, no overhead, 20 ms of
// turnaround a block. 0 for an empty file and for a local call (speed 0).
int32_t EstimateTransferSeconds(int32_t bytes, int32_t charsPerSecond);

}  // namespace queues
