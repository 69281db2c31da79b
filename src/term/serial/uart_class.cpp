/*
 * Finds out by port reads and writes whether a UART answers at an address and which chip it is.
 * The optional presence test runs first, then the scratch register and the FIFO bits narrow down
 * the class.
 */
#include "term/serial/uart_class.h"
#include "pc/uart_registers.h"

namespace serial {

using namespace pc::uart;

std::string_view UartClassName(UartClass uartClass) {
  switch (uartClass) {
    case UartClass::kNoUart:
      return "No UART";
    case UartClass::k8250B:
      return "8250B";
    case UartClass::k8250A16450:
      return "8250A/16450";
    case UartClass::k16550:
      return "16550";
    case UartClass::k16550A:
      return "16550A";
  }
  return "No UART";
}

bool UartLooksPresent(pc::IoBus& io, uint16_t base) {
  uint8_t interruptEnable = io.In(base + kInterruptEnable);
  if (interruptEnable > 0x0F) return false;
  if (io.In(base + kInterruptId) & 0x30) return false;
  if (io.In(base + kModemControl) >= 0x20) return false;
  io.Out(base + kInterruptEnable, 0);
  bool keepsZero = io.In(base + kInterruptEnable) == 0;
  // The IER value found goes back even when the test fails.
  io.Out(base + kInterruptEnable, interruptEnable);
  return keepsZero;
}

UartClass ClassifyUart(pc::IoBus& io, uint16_t base, bool presenceTest) {
  if (presenceTest && !UartLooksPresent(io, base)) return UartClass::kNoUart;
  io.Out(base + kScratch, 0xF0);
  // The 8250B has no scratch register to hold the value.
  if (io.In(base + kScratch) != 0xF0) return UartClass::k8250B;

  uint8_t before = io.In(base + kInterruptId);
  io.Out(base + kFifoControl, 0xC1);
  uint8_t after = io.In(base + kInterruptId);
  // FIFOs that did not already read as C0h are switched off again; a chip found with them on keeps
  // them on.
  if (before < 0xC0) {
    io.Out(base + kFifoControl, 0x01);
    io.Out(base + kFifoControl, 0x00);
  }
  switch (after & kIirFifosEnabled) {
    case 0x00:
      return UartClass::k8250A16450;
    case 0x80:
      return UartClass::k16550;
    case 0xC0:
      return UartClass::k16550A;
    default:
      return UartClass::kNoUart;
  }
}

}  // namespace serial
