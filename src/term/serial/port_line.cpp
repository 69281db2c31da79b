/*
 * Sets and reads back the line format, modem outputs and status of a port's UART. lineControl_ and
 * modemControl_ shadow its registers, so single bits can be altered without reading the chip.
 * While DLAB is set, the data and interrupt-enable addresses reach the speed divisor instead, so
 * that bit is set only with interrupts off. Line status read from the chip is gathered in
 * lineStatus_ until a caller takes it.
 */
#include "term/serial/serial_port.h"

#include "pc/machine.h"
#include "pc/pic_registers.h"
#include "pc/uart_registers.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"

namespace serial {

using namespace pc::uart;
using namespace pc::pic;
namespace {

// Indexed by Parity, so the entries follow the enum's order. ParityFromLineControl is the reverse:
// 0x18 is entry 2, kEven.
constexpr uint8_t kParityBits[] = {0x00, 0x08, 0x18, 0x28, 0x38};
constexpr uint32_t kMinSpeed = 110;
constexpr uint32_t kMaxSpeed = 115200;

Parity ParityFromLineControl(uint8_t lineControl_) {
  if ((lineControl_ & 0x08) == 0) return Parity::kNone;
  switch (lineControl_ & 0x38) {
    case 0x18:
      return Parity::kEven;
    case 0x28:
      return Parity::kMark;
    case 0x38:
      return Parity::kSpace;
    default:
      return Parity::kOdd;
  }
}

}  // namespace

pc::Cpu& SerialPort::cpu() {
  return driver_.machine().cpu();
}

void SerialPort::WriteModemControl(uint8_t value) {
  modemControl_ = value;
  Out(kModemControl, value);
}

void SerialPort::ReadLineAndModemStatus() {
  AccumulateLineStatus(In(kLineStatus));
  modemStatus_ = In(kModemStatus);
}

// The values are dropped; the reads themselves clear a waiting byte and a pending
// transmitter-empty cause.
void SerialPort::ClearPendingReads() {
  In(kData);
  In(kInterruptId);
}

uint8_t SerialPort::MaskPort() const {
  return irq_ >= 8 ? kSlaveMask : kMasterMask;
}
uint8_t SerialPort::MaskBit() const {
  // The slave 8259 counts its lines from 0 again: IRQ 10 gives 0x04, while IRQ 4 gives 0x10 on the
  // master.
  return static_cast<uint8_t>(1u << (irq_ >= 8 ? irq_ - 8 : irq_));
}

void SerialPort::SetStatus(uint16_t code) {
  driver_.SetPortStatus(code);
}

void SerialPort::ReportPortError(uint16_t code) {
  driver_.SetPortStatus(code);
  if (errorProcedure_) errorProcedure_(code);
}

void SerialPort::SetLine(uint32_t speed, Parity parity, uint8_t dataBits, uint8_t stopBits) {
  SetStatus(kNoError);
  if (speed != 0 && (speed < kMinSpeed || speed > kMaxSpeed)) {
    ReportPortError(kSpeedRange);
    return;
  }
  if (static_cast<uint8_t>(parity) > 4 || dataBits < 5 || dataBits > 8 || stopBits < 1 ||
      stopBits > 2) {
    ReportPortError(kInvalidArgument);
    return;
  }
  if (speed != 0) {
    uint16_t divisor = static_cast<uint16_t>(kBaseRate / speed);
    pc::InterruptGuard noInterrupts(cpu());
    Out(kLineControl, kLcrDlab);
    Out(kData, static_cast<uint8_t>(divisor & 0xFF));
    Out(kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    // Clears DLAB before interrupts come back; otherwise the handler would read the divisor where
    // it expects received data.
    Out(kLineControl, lineControl_);
    line_.speed = speed;
  }
  // Even parity, 7 data bits and 2 stop bits give 0x18 | 2 | 4 = 0x1E.
  lineControl_ = static_cast<uint8_t>(kParityBits[static_cast<uint8_t>(parity)] | (dataBits - 5) |
                                      (stopBits == 2 ? 0x04 : 0x00));
  Out(kLineControl, lineControl_);
  line_.parity = parity;
  line_.dataBits = dataBits;
  line_.stopBits = stopBits;
  if (speed != 0) {
    ReadLineAndModemStatus();
    ClearPendingReads();
  }
}

void SerialPort::ReadLineSettingsFromUart() {
  uint16_t divisor;
  {
    pc::InterruptGuard noInterrupts(cpu());
    lineControl_ = In(kLineControl);
    modemControl_ = In(kModemControl);
    Out(kLineControl, static_cast<uint8_t>(lineControl_ | kLcrDlab));
    divisor = static_cast<uint16_t>(In(kData) | (In(kInterruptEnable) << 8));
    Out(kLineControl, lineControl_);
  }
  // A divisor of 0 is reported as speed 0, which avoids dividing by it.
  line_.speed = divisor ? kBaseRate / divisor : 0;
  line_.parity = ParityFromLineControl(lineControl_);
  line_.dataBits = static_cast<uint8_t>((lineControl_ & 0x03) + 5);
  line_.stopBits = (lineControl_ & 0x04) ? 2 : 1;
}

LineSettings SerialPort::GetLine(bool fromHardware) {
  if (fromHardware) {
    // ReadLineSettingsFromUart overwrites this shadow too, but a query about the line must not
    // change it.
    uint8_t keepModemControl = modemControl_;
    ReadLineSettingsFromUart();
    modemControl_ = keepModemControl;
  }
  return line_;
}

void SerialPort::SetModemLines(bool dtr, bool rts) {
  WriteModemControl(static_cast<uint8_t>(kMcrOut2 | (dtr ? kMcrDtr : 0) | (rts ? kMcrRts : 0)));
}

ModemLines SerialPort::GetModemLines() const {
  return {(modemControl_ & kMcrDtr) != 0, (modemControl_ & kMcrRts) != 0};
}

void SerialPort::SendBreak() {
  {
    pc::InterruptGuard noInterrupts(cpu());
    Out(kLineControl, static_cast<uint8_t>(lineControl_ | kLcrBreak));
  }
  // One character: start bit, data, parity and stop bits.
  uint32_t bits = 1u + line_.dataBits + (line_.parity == Parity::kNone ? 0 : 1) + line_.stopBits;
  uint32_t speed = line_.speed ? line_.speed : kMinSpeed;
  // The time in milliseconds, rounded up so the break is never shorter than a character: 10 bits
  // at 9600 give 19599 / 9600 = 2. Interrupts stay on during the wait.
  driver_.machine().Delay((bits * 1000 + speed - 1) / speed);
  pc::InterruptGuard noInterrupts(cpu());
  Out(kLineControl, lineControl_);
}

uint8_t SerialPort::ModemStatus(uint8_t keepMask) {
  uint8_t status = modemStatus_;
  // Bits outside keepMask are forgotten once returned: 0x3B with a mask of 0xF0 leaves 0x30.
  modemStatus_ &= keepMask;
  return status;
}

uint8_t SerialPort::LineErrors() {
  pc::InterruptGuard noInterrupts(cpu());
  uint8_t status = lineStatus_;
  lineStatus_ &= static_cast<uint8_t>(~(kLsrOverrun | kLsrParity | kLsrFraming | kLsrBreak));
  return status;
}

bool SerialPort::TransmitterEmpty() {
  {
    pc::InterruptGuard noInterrupts(cpu());
    AccumulateLineStatus(In(kLineStatus));
  }
  // LineErrors also clears the gathered error and break bits, so this query consumes them.
  return (LineErrors() & kLsrTransmitterEmpty) != 0;
}

}  // namespace serial
