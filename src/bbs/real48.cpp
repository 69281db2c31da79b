/*
 * Unpacks a 6-byte real into a double, which holds its 39-bit fraction exactly.
 */
#include "bbs/real48.h"

#include <cmath>

namespace bbs {

double DecodeReal48(std::span<const uint8_t, 6> bytes) {
  if (bytes[0] == 0) return 0;
  uint64_t fraction = bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -39);
  // Exponent byte 130 with a zero fraction gives 2.0.
  double value = std::ldexp(mantissa, bytes[0] - 129);
  return (bytes[5] & 0x80) ? -value : value;
}

}  // namespace bbs
