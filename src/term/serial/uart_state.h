#pragma once

#include <cstdint>

#include "pc/cpu.h"

namespace serial {

// Everything SaveState keeps of a UART so that RestoreState can hand it back
// exactly as it was found.
struct UartState {
  uint8_t masterMask = 0xFF;  // port 21h
  uint8_t interruptEnable = 0;
  uint8_t modemControl = 0;
  uint8_t lineControl = 0;
  uint8_t divisorLow = 0;
  uint8_t divisorHigh = 0;
  uint8_t interruptId = 0;  // read only on a 16550A: tells whether its FIFOs were on
  bool vectorKept = false;  // only for the port table's own addresses
  pc::InterruptHandler vector;
};

}  // namespace serial
