#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace transfer {

// The counters and credits come from files other programs wrote; a sum that
// would leave 32 bits stops at the edge instead of wrapping into nonsense.
inline int32_t ClampedSum(int64_t a, int64_t b) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(a + b, kLow, kHigh));
}

// Truncated toward zero; a value beyond 32 bits stops at the edge, and a
// value that is no number gives 0.
inline int32_t TruncatedToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

}  // namespace transfer
