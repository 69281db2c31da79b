#pragma once

#include <array>
#include <cstdint>

#include "format/countdown_timer.h"
#include "term/serial/uart_state.h"

namespace transfer {

inline constexpr size_t kCopyBufferSize = 4096;

// What the transfer keeps between its steps and from one transfer to the next.
struct TransferState {
  // The UART as the door had it before the transfer program ran.
  serial::UartState uartSave;
  // Runs around the transfer program; only its elapsed time is used.
  format::CountdownTimer stopwatch;
  // The last CopyFile result; only zero or nonzero matters.
  uint16_t lastCopyResult = 0;
  std::array<uint8_t, kCopyBufferSize> copyBuffer{};
};

}  // namespace transfer
