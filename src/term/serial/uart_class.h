#pragma once

#include <cstdint>
#include <string_view>

#include "pc/io_bus.h"

namespace serial {

enum class UartClass : uint8_t {
  kNoUart = 0,
  k8250B = 1,
  k8250A16450 = 2,
  k16550 = 3,
  k16550A = 4,
};

std::string_view UartClassName(UartClass uartClass);

// The cheap checks that something UART-like answers at the address: IER and
// MCR in range, IIR bits 4-5 clear, and an IER that keeps a written 0.
bool UartLooksPresent(pc::IoBus& io, uint16_t base);

// Tells the chips apart by their scratch register and FIFO bits.
UartClass ClassifyUart(pc::IoBus& io, uint16_t base, bool presenceTest);

}  // namespace serial
