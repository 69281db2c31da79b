/*
 * Moves bytes between callers and the port's two rings, which the interrupt handler works from the
 * other end. Output is pushed first, then TransmitNextByte is called if the transmitter is idle;
 * from there transmitter-empty interrupts drain the ring. Taking input out can release a sender
 * that flow control had stopped. Except for PutWhileRoom, the methods that change a ring turn
 * interrupts off themselves.
 */
#include "pc/machine.h"
#include "pc/uart_registers.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace serial {

using namespace pc::uart;
namespace {

// A real chip empties its holding register within one character time; on the
// emulated one it may only empty when the machine next runs, so the driver
// never waits on it for long.
constexpr int kTransmitterPolls = 1000;

}  // namespace

bool SerialPort::WaitForTransmitterReady() {
  for (int poll = 0; poll < kTransmitterPolls; ++poll) {
    uint8_t status = In(kLineStatus);
    // Reading the register clears the chip's error bits, so each poll has to save them.
    AccumulateLineStatus(status);
    if (status & kLsrTransmitHoldingEmpty) return true;
  }
  return false;
}

// Bypasses the output ring and any hold on output, so XON and XOFF get out even while data is
// stopped.
void SerialPort::SendFlowCharNow(uint8_t character) {
  if (WaitForTransmitterReady()) {
    Out(kData, character);
    return;
  }
  // The holding register is still full: the character goes first when it empties.
  pendingFlowChar_ = character;
  interruptEnable_ = kIerTransmitting;
  Out(kInterruptEnable, interruptEnable_);
  transmitInterruptOn_ = true;
  // Marked busy so that callers leave the next send to the interrupt.
  transmitterIdle_ = false;
}

void SerialPort::ResumeInputFlow() {
  // Strictly below the mark: with a resume mark of 100, input restarts at a count of 99.
  if (hardwareInputHeld_ && input_.count() < hardwareResume_) {
    WriteModemControl(static_cast<uint8_t>((modemControl_ & ~controlMask_) | controlActive_));
    hardwareInputHeld_ = false;
  }
  if (xoffSent_ && input_.count() < softwareResume_) {
    xoffSent_ = false;
    SendFlowCharNow(xonChar_);
  }
}

uint8_t SerialPort::GetByte() {
  SetStatus(kNoError);
  pc::InterruptGuard noInterrupts(cpu());
  if (input_.empty()) {
    ReportPortError(kInputEmpty + kReportOffset);
    // Replaces the offset code just reported, so the caller finds plain kInputEmpty.
    SetStatus(kInputEmpty);
    return 0xFF;
  }
  uint8_t byte = input_.Pop();
  uint16_t code = kNoError;
  // One error is reported per call, in this order. An overflow that loses to a line error keeps
  // its count for a later call.
  if (lineStatus_ & kLsrOverrun) {
    code = kOverrunError;
  } else if (lineStatus_ & kLsrParity) {
    code = kParityError;
  } else if (lineStatus_ & kLsrFraming) {
    code = kFramingError;
  } else if (overflowCount_ != 0) {
    code = kBufferOverflow;
    overflowCount_ = 0;
  }
  lineStatus_ &= static_cast<uint8_t>(~(kLsrOverrun | kLsrParity | kLsrFraming));
  if (code != kNoError) ReportPortError(code + kReportOffset);
  ResumeInputFlow();
  return byte;
}

uint8_t SerialPort::PeekByte(uint16_t n) {
  SetStatus(kNoError);
  pc::InterruptGuard noInterrupts(cpu());
  if (n >= input_.count()) {
    ReportPortError(kInputEmpty + kReportOffset);
    return 0xFF;
  }
  return input_.Peek(n);
}

void SerialPort::PutByte(uint8_t byte) {
  SetStatus(kNoError);
  pc::InterruptGuard noInterrupts(cpu());
  if (output_.full()) {
    ReportPortError(kBufferOverflow + kReportOffset);
    return;
  }
  output_.Push(byte);
  if (transmitterIdle_) TransmitNextByte();
}

// Takes no guard of its own: the caller must hold interrupts off, since the handler pops from the
// same ring.
size_t SerialPort::PutWhileRoom(const uint8_t* bytes, size_t length) {
  SetStatus(kNoError);
  size_t put = 0;
  while (put < length && !output_.full()) {
    if (transmitterIdle_) {
      // The first byte starts the transmitter, as PutByte would.
      output_.Push(bytes[put++]);
      TransmitNextByte();
    } else {
      put += output_.PushMany(bytes + put, length - put);
    }
  }
  return put;
}

void SerialPort::PutBlockDirect(const uint8_t* bytes, uint16_t length) {
  SetStatus(kNoError);
  if (length == 0 || bytes == nullptr) {
    ReportPortError(kInvalidArgument);
    return;
  }
  pc::InterruptGuard noInterrupts(cpu());
  // All or nothing: a block that does not fit leaves the ring unchanged.
  if (output_.free() < length) {
    ReportPortError(kBufferOverflow + kReportOffset);
    return;
  }
  for (uint16_t i = 0; i < length; ++i) output_.Push(bytes[i]);
  if (transmitterIdle_) TransmitNextByte();
}

void SerialPort::StartTransmit() {
  pc::InterruptGuard noInterrupts(cpu());
  if (transmitterIdle_) TransmitNextByte();
}

void SerialPort::FlushInput() {
  pc::InterruptGuard noInterrupts(cpu());
  input_.Clear();
  ResumeInputFlow();
}

void SerialPort::FlushOutput() {
  pc::InterruptGuard noInterrupts(cpu());
  // A pending flow character lives outside the ring and still goes out.
  output_.Clear();
}

}  // namespace serial
