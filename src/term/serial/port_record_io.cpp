/*
 * Moves bytes between callers and the two rings shared with the interrupt handler. Reads pop the
 * input ring, report at most one error and may let a held sender go on. Writes push to the output
 * ring and start the transmitter only when it is idle, because a busy one is fed by its THRE
 * interrupts. Flow characters bypass the output ring.
 */
#include "pc/machine.h"
#include "pc/uart_registers.h"
#include "term/serial/port_record.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"

namespace serial {

using namespace pc::uart;
namespace {

// A real chip empties its holding register within one character time; on the
// emulated one it may only empty when the machine next runs, so the driver
// never waits on it for long.
constexpr int kTransmitterPolls = 1000;

}  // namespace

bool PortRecord::WaitForTransmitterReady() {
  for (int poll = 0; poll < kTransmitterPolls; ++poll) {
    uint8_t status = In(kLineStatus);
    // Reading the line status register clears its error bits, so an error seen while polling must
    // be accumulated or it is lost.
    AccumulateLineStatus(status);
    if (status & kLsrTransmitHoldingEmpty) return true;
  }
  return false;
}

void PortRecord::SendFlowCharNow(uint8_t character) {
  if (WaitForTransmitterReady()) {
    Out(kData, character);
    return;
  }
  // The holding register is still full: the character goes first when it empties.
  pendingFlowChar = character;
  // Marked busy so that PutByte only queues; the THRE interrupt then sends the pending character.
  interruptEnable = kIerTransmitting;
  Out(kInterruptEnable, interruptEnable);
  transmitInterruptOn = true;
  transmitterIdle = false;
}

void PortRecord::ResumeInputFlow() {
  if (hardwareInputHeld && input.count() < hardwareResume) {
    WriteModemControl(static_cast<uint8_t>((modemControl & ~controlMask) | controlActive));
    hardwareInputHeld = false;
  }
  if (xoffSent && input.count() < softwareResume) {
    xoffSent = false;
    SendFlowCharNow(xonChar);
  }
}

uint8_t PortRecord::GetByte() {
  SetStatus(kNoError);
  pc::InterruptGuard noInterrupts(cpu());
  if (input.empty()) {
    ReportPortError(kInputEmpty + kReportOffset);
    // Set last, so an empty read ends with the plain 2922 and not 12922.
    SetStatus(kInputEmpty);
    return 0xFF;
  }
  uint8_t byte = input.Pop();
  uint16_t code = kNoError;
  // Only the first match is reported, and the byte is returned all the same. An overflow hidden by
  // a line error keeps its count for a later call, while the three line bits are cleared together
  // below.
  if (lineStatus & kLsrOverrun) {
    code = kOverrunError;
  } else if (lineStatus & kLsrParity) {
    code = kParityError;
  } else if (lineStatus & kLsrFraming) {
    code = kFramingError;
  } else if (overflowCount != 0) {
    code = kBufferOverflow;
    overflowCount = 0;
  }
  lineStatus &= static_cast<uint8_t>(~(kLsrOverrun | kLsrParity | kLsrFraming));
  if (code != kNoError) ReportPortError(code + kReportOffset);
  ResumeInputFlow();
  return byte;
}

uint8_t PortRecord::PeekByte(uint16_t n) {
  SetStatus(kNoError);
  pc::InterruptGuard noInterrupts(cpu());
  if (n >= input.count()) {
    ReportPortError(kInputEmpty + kReportOffset);
    return 0xFF;
  }
  return input.Peek(n);
}

void PortRecord::PutByte(uint8_t byte) {
  SetStatus(kNoError);
  pc::InterruptGuard noInterrupts(cpu());
  if (output.full()) {
    ReportPortError(kBufferOverflow + kReportOffset);
    return;
  }
  output.Push(byte);
  if (transmitterIdle) TransmitNextByte();
}

size_t PortRecord::PutWhileRoom(const uint8_t* bytes, size_t length) {
  SetStatus(kNoError);
  size_t put = 0;
  while (put < length && !output.full()) {
    // PushMany does not start the transmitter, so the first byte goes singly. If the transmitter
    // stays idle, bytes go on singly until the ring is full.
    if (transmitterIdle) {
      // The first byte starts the transmitter, as PutByte would.
      output.Push(bytes[put++]);
      TransmitNextByte();
    } else {
      put += output.PushMany(bytes + put, length - put);
    }
  }
  return put;
}

void PortRecord::PutBlockDirect(const uint8_t* bytes, uint16_t length) {
  SetStatus(kNoError);
  if (length == 0) {
    ReportPortError(kInvalidArgument);
    return;
  }
  pc::InterruptGuard noInterrupts(cpu());
  // All or nothing: a block larger than the free space queues no byte, while PutWhileRoom takes
  // what fits.
  if (output.free() < length) {
    ReportPortError(kBufferOverflow + kReportOffset);
    return;
  }
  for (uint16_t i = 0; i < length; ++i) output.Push(bytes[i]);
  if (transmitterIdle) TransmitNextByte();
}

void PortRecord::StartTransmit() {
  pc::InterruptGuard noInterrupts(cpu());
  if (transmitterIdle) TransmitNextByte();
}

void PortRecord::FlushInput() {
  pc::InterruptGuard noInterrupts(cpu());
  input.Clear();
  // GetByte on an empty ring returns before it would release a held sender, so that has to happen
  // here.
  ResumeInputFlow();
}

void PortRecord::FlushOutput() {
  pc::InterruptGuard noInterrupts(cpu());
  // A pending flow character is not in the ring and still goes out.
  output.Clear();
}

}  // namespace serial
