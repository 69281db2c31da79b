#include "queues/transfer_estimate.h"

namespace queues {
namespace {

constexpr int64_t kBlockBytes = 1024;
constexpr int64_t kBlockOverhead = 0;
constexpr int64_t kTurnaroundMs = 20;

}  // namespace

int32_t EstimateTransferSeconds(int32_t bytes, int32_t charsPerSecond) {
  if (bytes == 0) return 0;
  // 64-bit on the way: a speed taken from a 32-bit record must not overflow.
  int64_t turnaround = kTurnaroundMs * charsPerSecond / 1000;
  int64_t efficiency = kBlockBytes * 100 / (kBlockBytes + kBlockOverhead + turnaround);
  int64_t effective = charsPerSecond * efficiency / 100;
  if (effective <= 0) return 0;
  return static_cast<int32_t>(bytes / effective);
}

}  // namespace queues
