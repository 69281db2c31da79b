#pragma once

#include <cstdint>

namespace pc::uart {

// Register offsets from the UART's base address.
inline constexpr uint16_t kData = 0;             // RBR (read), THR (write); DLL with DLAB
inline constexpr uint16_t kInterruptEnable = 1;  // IER; DLM with DLAB
inline constexpr uint16_t kInterruptId = 2;      // IIR (read), FCR (write)
inline constexpr uint16_t kFifoControl = 2;
inline constexpr uint16_t kLineControl = 3;
inline constexpr uint16_t kModemControl = 4;
inline constexpr uint16_t kLineStatus = 5;
inline constexpr uint16_t kModemStatus = 6;
inline constexpr uint16_t kScratch = 7;

// IER
inline constexpr uint8_t kIerReceived = 0x01;
inline constexpr uint8_t kIerTransmitEmpty = 0x02;
inline constexpr uint8_t kIerLineStatus = 0x04;
inline constexpr uint8_t kIerModemStatus = 0x08;

// IIR causes (bit 0 set: none pending), and the FIFO bits
inline constexpr uint8_t kIirNone = 0x01;
inline constexpr uint8_t kIirModemStatus = 0x00;
inline constexpr uint8_t kIirTransmitEmpty = 0x02;
inline constexpr uint8_t kIirReceived = 0x04;
inline constexpr uint8_t kIirLineStatus = 0x06;
inline constexpr uint8_t kIirReceiveTimeout = 0x0C;
inline constexpr uint8_t kIirFifosEnabled = 0xC0;

// FCR
inline constexpr uint8_t kFcrEnable = 0x01;
inline constexpr uint8_t kFcrClearReceive = 0x02;
inline constexpr uint8_t kFcrClearTransmit = 0x04;

// LCR
inline constexpr uint8_t kLcrBreak = 0x40;
inline constexpr uint8_t kLcrDlab = 0x80;

// MCR
inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMcrOut1 = 0x04;
inline constexpr uint8_t kMcrOut2 = 0x08;
inline constexpr uint8_t kMcrLoop = 0x10;

// LSR
inline constexpr uint8_t kLsrDataReady = 0x01;
inline constexpr uint8_t kLsrOverrun = 0x02;
inline constexpr uint8_t kLsrParity = 0x04;
inline constexpr uint8_t kLsrFraming = 0x08;
inline constexpr uint8_t kLsrBreak = 0x10;
inline constexpr uint8_t kLsrErrors = 0x1E;
inline constexpr uint8_t kLsrTransmitHoldingEmpty = 0x20;
inline constexpr uint8_t kLsrTransmitterEmpty = 0x40;
inline constexpr uint8_t kLsrFifoError = 0x80;

// MSR
inline constexpr uint8_t kMsrDeltaCts = 0x01;
inline constexpr uint8_t kMsrDeltaDsr = 0x02;
inline constexpr uint8_t kMsrTrailingRi = 0x04;
inline constexpr uint8_t kMsrDeltaDcd = 0x08;
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrRi = 0x40;
inline constexpr uint8_t kMsrDcd = 0x80;

// The divisor latch runs off a 1.8432 MHz crystal divided by 16: 115,200 bps
// at divisor 1.
inline constexpr uint32_t kBaseRate = 115200;

}  // namespace pc::uart
