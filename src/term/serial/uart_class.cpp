#include "term/serial/uart_class.h"

#include "term/serial/uart_registers.h"

namespace serial {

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
  uint8_t interruptEnable = io.In(base + kRegInterruptEnable);
  if (interruptEnable > 0x0F) return false;
  if (io.In(base + kRegInterruptId) & 0x30) return false;
  if (io.In(base + kRegModemControl) >= 0x20) return false;
  io.Out(base + kRegInterruptEnable, 0);
  bool keepsZero = io.In(base + kRegInterruptEnable) == 0;
  io.Out(base + kRegInterruptEnable, interruptEnable);
  return keepsZero;
}

UartClass ClassifyUart(pc::IoBus& io, uint16_t base, bool presenceTest) {
  if (presenceTest && !UartLooksPresent(io, base)) return UartClass::kNoUart;
  io.Out(base + kRegScratch, 0xF0);
  if (io.In(base + kRegScratch) != 0xF0) return UartClass::k8250B;

  uint8_t before = io.In(base + kRegInterruptId);
  io.Out(base + kRegFifoControl, 0xC1);
  uint8_t after = io.In(base + kRegInterruptId);
  if (before < 0xC0) {
    io.Out(base + kRegFifoControl, 0x01);
    io.Out(base + kRegFifoControl, 0x00);
  }
  switch (after & kIirFifoBits) {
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
