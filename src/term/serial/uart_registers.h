#pragma once

#include <cstdint>

namespace serial {

// 8250-family register offsets from the base address.
inline constexpr uint16_t kRegData = 0;             // RBR / THR; divisor low with DLAB
inline constexpr uint16_t kRegInterruptEnable = 1;  // divisor high with DLAB
inline constexpr uint16_t kRegInterruptId = 2;      // IIR on read, FCR on write
inline constexpr uint16_t kRegFifoControl = 2;
inline constexpr uint16_t kRegLineControl = 3;
inline constexpr uint16_t kRegModemControl = 4;
inline constexpr uint16_t kRegLineStatus = 5;
inline constexpr uint16_t kRegModemStatus = 6;
inline constexpr uint16_t kRegScratch = 7;

inline constexpr uint8_t kLcrDivisorLatch = 0x80;
inline constexpr uint8_t kLcrBreak = 0x40;

inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMcrOut2 = 0x08;

// Received data, line status and modem status; with transmitter empty.
inline constexpr uint8_t kIerNormal = 0x0D;
inline constexpr uint8_t kIerTransmitting = 0x0F;

inline constexpr uint8_t kLsrDataReady = 0x01;
inline constexpr uint8_t kLsrOverrun = 0x02;
inline constexpr uint8_t kLsrParity = 0x04;
inline constexpr uint8_t kLsrFraming = 0x08;
inline constexpr uint8_t kLsrBreak = 0x10;
inline constexpr uint8_t kLsrThrEmpty = 0x20;
inline constexpr uint8_t kLsrTransmitterEmpty = 0x40;

inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrDcd = 0x80;

inline constexpr uint8_t kIirNoInterrupt = 0x01;
inline constexpr uint8_t kIirFifoBits = 0xC0;

// The 8259 pair.
inline constexpr uint16_t kMasterCommand = 0x20;
inline constexpr uint16_t kMasterMask = 0x21;
inline constexpr uint16_t kSlaveCommand = 0xA0;
inline constexpr uint16_t kSlaveMask = 0xA1;
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint8_t kCascadeBit = 0x04;

inline constexpr uint32_t kUartClock = 115200;  // speed for divisor 1

}  // namespace serial
