/*
 * Plain values that carry a port's line format and its two modem outputs.
 */
#pragma once

#include <cstdint>

namespace serial {

// The numbers index kParityBits, so they must keep this order.
enum class Parity : uint8_t { kNone = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4 };

struct LineSettings {
  uint32_t speed = 0;
  Parity parity = Parity::kNone;
  uint8_t dataBits = 8;
  uint8_t stopBits = 1;
};

struct ModemLines {
  bool dtr = false;
  bool rts = false;
};

}  // namespace serial
