/*
 * Handles the line format, modem outputs and status of a PortRecord, whose fields hold both the
 * settings and shadows of the UART's registers. SetLine checks its arguments, programs the chip
 * and then updates the record; ReadLineSettingsFromUart goes the other way and decodes the chip's
 * registers into it. Results reach the caller through the driver's port status, and errors also
 * through errorProcedure. Fields shared with the interrupt handler make the order of steps and the
 * interrupt guards matter.
 */
#include "term/serial/port_record.h"

#include "pc/fast_paths.h"
#include "pc/machine.h"
#include "pc/pic_registers.h"
#include "pc/uart_registers.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"

namespace serial {

using namespace pc::uart;
using namespace pc::pic;
namespace {

// The position is the Parity value, so a change to the enum's order must be made here as well.
constexpr uint8_t kParityBits[] = {0x00, 0x08, 0x18, 0x28, 0x38};
constexpr uint32_t kMinSpeed = 110;
constexpr uint32_t kMaxSpeed = 115200;

Parity ParityFromLineControl(uint8_t lineControl) {
  // With bit 0x08 clear there is no parity, whatever the other two bits say.
  if ((lineControl & 0x08) == 0) return Parity::kNone;
  switch (lineControl & 0x38) {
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

// Touches no hardware. registers_ is built from bus_, so bus_ must stay declared before it;
// SetBase aims the window later.
PortRecord::PortRecord(SerialDriver& owner, uint8_t index)
    : driver(owner),
      portIndex(index),
      bus_(owner.machine().io()),
      fastPaths_(!pc::generalPathsOnly) {}

pc::Cpu& PortRecord::cpu() {
  return driver.machine().cpu();
}

void PortRecord::WriteModemControl(uint8_t value) {
  // The shadow must follow each write, since flow control builds its next value from it.
  modemControl = value;
  Out(kModemControl, value);
}

void PortRecord::ReadLineAndModemStatus() {
  AccumulateLineStatus(In(kLineStatus));
  // Replaces the stored value, change bits included, whereas OnModemStatus keeps some of them.
  modemStatus = In(kModemStatus);
}

void PortRecord::ClearPendingReads() {
  In(kData);
  In(kInterruptId);
}

uint8_t PortRecord::MaskPort() const {
  return irq >= 8 ? kSlaveMask : kMasterMask;
}
uint8_t PortRecord::MaskBit() const {
  return static_cast<uint8_t>(1u << (irq >= 8 ? irq - 8 : irq));
}

void PortRecord::SetStatus(uint16_t code) {
  driver.SetPortStatus(code);
}

void PortRecord::ReportPortError(uint16_t code) {
  // Set before the call, so that the procedure already finds the code in the driver.
  driver.SetPortStatus(code);
  if (errorProcedure) errorProcedure(code);
}

bool PortRecord::CallWaitHook() {
  return waitHook ? waitHook() : false;
}

void PortRecord::SetLine(uint32_t speed, Parity parity, uint8_t dataBits, uint8_t stopBits) {
  SetStatus(kNoError);
  if (speed != 0 && (speed < kMinSpeed || speed > kMaxSpeed)) {
    ReportPortError(kSpeedRange);
    return;
  }
  // Checked before any register is written. The parity test also keeps the index into kParityBits
  // within its five entries.
  if (static_cast<uint8_t>(parity) > 4 || dataBits < 5 || dataBits > 8 || stopBits < 1 ||
      stopBits > 2) {
    ReportPortError(kInvalidArgument);
    return;
  }
  // Speed 0 means keep the present speed: only the framing changes and no pending input is
  // discarded.
  if (speed != 0) {
    uint16_t divisor = static_cast<uint16_t>(kBaseRate / speed);
    pc::InterruptGuard noInterrupts(cpu());
    Out(kLineControl, kLcrDlab);
    // Low byte first, then high: a divisor of 0x0180 is written as 0x80 and 0x01.
    Out(kData, static_cast<uint8_t>(divisor & 0xFF));
    Out(kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    Out(kLineControl, lineControl);
    line.speed = speed;
  }
  lineControl = static_cast<uint8_t>(kParityBits[static_cast<uint8_t>(parity)] | (dataBits - 5) |
                                     (stopBits == 2 ? 0x04 : 0x00));
  Out(kLineControl, lineControl);
  line.parity = parity;
  line.dataBits = dataBits;
  line.stopBits = stopBits;
  if (speed != 0) {
    ReadLineAndModemStatus();
    ClearPendingReads();
  }
}

void PortRecord::ReadLineSettingsFromUart() {
  uint16_t divisor;
  {
    // Covers the whole time DLAB is set, when the handler could reach neither received data nor
    // the interrupt enables.
    pc::InterruptGuard noInterrupts(cpu());
    lineControl = In(kLineControl);
    modemControl = In(kModemControl);
    Out(kLineControl, static_cast<uint8_t>(lineControl | kLcrDlab));
    divisor = static_cast<uint16_t>(In(kData) | (In(kInterruptEnable) << 8));
    Out(kLineControl, lineControl);
  }
  line.speed = divisor ? kBaseRate / divisor : 0;
  line.parity = ParityFromLineControl(lineControl);
  // The low two bits hold the length less 5, so 0x1E reads back as 7 data bits, and its 0x04 as 2
  // stop bits.
  line.dataBits = static_cast<uint8_t>((lineControl & 0x03) + 5);
  line.stopBits = (lineControl & 0x04) ? 2 : 1;
}

LineSettings PortRecord::GetLine(bool fromHardware) {
  if (fromHardware) {
    uint8_t keepModemControl = modemControl;
    ReadLineSettingsFromUart();
    modemControl = keepModemControl;
  }
  return line;
}

void PortRecord::SetModemLines(bool dtr, bool rts) {
  // Built afresh, so other MCR bits drop. OUT2 stays set because on a PC it gates the UART's
  // interrupt line.
  WriteModemControl(static_cast<uint8_t>(kMcrOut2 | (dtr ? kMcrDtr : 0) | (rts ? kMcrRts : 0)));
}

ModemLines PortRecord::GetModemLines() const {
  return {(modemControl & kMcrDtr) != 0, (modemControl & kMcrRts) != 0};
}

void PortRecord::SendBreak() {
  {
    pc::InterruptGuard noInterrupts(cpu());
    Out(kLineControl, static_cast<uint8_t>(lineControl | kLcrBreak));
  }
  // One character: start bit, data, parity and stop bits.
  uint32_t bits = 1u + line.dataBits + (line.parity == Parity::kNone ? 0 : 1) + line.stopBits;
  // With no known speed the slowest one is assumed, giving the longest break: 10 bits at 110 take
  // 10109 / 110 = 91 ms.
  uint32_t speed = line.speed ? line.speed : kMinSpeed;
  driver.machine().Delay((bits * 1000 + speed - 1) / speed);
  pc::InterruptGuard noInterrupts(cpu());
  Out(kLineControl, lineControl);
}

uint8_t PortRecord::ModemStatus(uint8_t keepMask) {
  uint8_t status = modemStatus;
  modemStatus &= keepMask;
  return status;
}

uint8_t PortRecord::LineErrors() {
  // The handler ORs new bits into lineStatus; an error arriving between the copy and the clearing
  // would be lost.
  pc::InterruptGuard noInterrupts(cpu());
  uint8_t status = lineStatus;
  lineStatus &= static_cast<uint8_t>(~(kLsrOverrun | kLsrParity | kLsrFraming | kLsrBreak));
  return status;
}

bool PortRecord::TransmitterEmpty() {
  {
    pc::InterruptGuard noInterrupts(cpu());
    AccumulateLineStatus(In(kLineStatus));
  }
  // The two transmitter bits show the latest read and not a history, so this answers for the LSR
  // just read.
  return (LineErrors() & kLsrTransmitterEmpty) != 0;
}

}  // namespace serial
