/*
 * Reads a signed 16-bit number by stripping blanks and one sign, then gathering digits under a
 * range check.
 */
#include "format/small_int.h"

#include <cstdint>

namespace format {

SmallIntResult ParseSmallInt(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return {};
  int32_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return {};
    magnitude = magnitude * 10 + (c - '0');
    // Stopping here keeps magnitude from overflowing on long input. 32768 is let through for the
    // sake of -32768; the check after the loop rejects it without a minus.
    if (magnitude > 32768) return {};
  }
  int32_t value = negative ? -magnitude : magnitude;
  if (value > INT16_MAX) return {};
  return {true, static_cast<int16_t>(value)};
}

}  // namespace format
