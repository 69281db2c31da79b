#include "transfer/queue_upkeep.h"

namespace transfer {
namespace {

// The transfer protocol's model: blocks of 1024 bytes, no overhead a block,
// 20 milliseconds of turnaround a block.
constexpr int32_t kBlockBytes = 1024;
constexpr int32_t kBlockOverhead = 0;
constexpr int32_t kTurnaroundMs = 20;

}  // namespace

int32_t EstimateTransferSeconds(const run::DoorState& state, int32_t bytes) {
  if (bytes == 0) return 0;
  int32_t cps = state.charsPerSecond;
  int32_t turnaround = kTurnaroundMs * cps / 1000;
  int32_t efficiency = kBlockBytes * 100 / (kBlockBytes + kBlockOverhead + turnaround);
  int32_t effective = cps * efficiency / 100;
  if (effective <= 0) return 0;
  return bytes / effective;
}

void ClearQueues(run::DoorState& state) {
  state.downloadQueue.paths.clear();
  state.downloadQueue.count = 0;
  state.downloadQueue.queuedBytes = 0;
  state.downloadQueue.estimatedSeconds = 0;
  state.uploadQueue.entries.clear();
  state.uploadQueue.count = 0;
}

}  // namespace transfer
