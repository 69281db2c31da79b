/*
 * Folds extended-key scan codes into one-byte key codes by adding 128 or 6, depending on the
 * range.
 */
#include "term/key_code.h"

namespace term {

namespace {

bool Within(uint8_t scan, uint8_t low, uint8_t high) {
  return scan >= low && scan <= high;
}

}  // namespace

std::optional<uint8_t> FoldScanCode(uint8_t scan) {
  if (scan == 15 || Within(scan, 16, 25) || Within(scan, 30, 38) || Within(scan, 44, 50) ||
      Within(scan, 59, 68) || Within(scan, 71, 73) || scan == 75 || scan == 77 ||
      Within(scan, 79, 127)) {
    return static_cast<uint8_t>(scan + 128);
  }
  // Scan 137 gives 143, the same code as scan 15 + 128.
  if (Within(scan, 128, 140)) return static_cast<uint8_t>(scan + 6);
  return std::nullopt;
}

}  // namespace term
