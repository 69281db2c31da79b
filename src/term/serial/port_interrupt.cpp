#include <cassert>

#include "pc/machine.h"
#include "pc/pic_registers.h"
#include "pc/uart_registers.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace serial {

using namespace pc::uart;
using namespace pc::pic;
namespace {

// A UART that never stops reporting causes (a broken chip, or none) must not
// hold the machine inside the handler for ever.
constexpr int kMaxCausesPerInterrupt = 512;
constexpr int kMaxFifoBytes = 4096;
constexpr uint8_t kKeptModemChanges = 0x0B;  // delta CTS, delta DSR, delta DCD

}  // namespace

void SerialPort::OnModemStatus() {
  uint8_t status = In(kModemStatus);
  modemStatus_ = static_cast<uint8_t>(status | (modemStatus_ & kKeptModemChanges));
  bool outputWaiting = !output_.empty() || pendingFlowChar_.has_value();
  if (outputWaiting && transmitterIdle_) TransmitNextByte();
}

// Runs with interrupts off (or inside the handler). Leaves the transmitter
// idle when there is nothing to send or output is held. `holdingEmpty` is an
// LSR read just made that showed the holding register empty: the byte goes
// out without polling again. An IER that already enables the transmitter is
// not written again: on a THRE the handler's next write is the data.
void SerialPort::TransmitNextByte(bool holdingEmpty) {
  bool flowChar = pendingFlowChar_.has_value();
  if (!flowChar && (output_.empty() || OutputHeld())) return;
  if (!fastPaths_ || !transmitInterruptOn_ || interruptEnable_ != kIerTransmitting) {
    interruptEnable_ = kIerTransmitting;
    Out(kInterruptEnable, interruptEnable_);
    transmitInterruptOn_ = true;
  }
  transmitterIdle_ = false;
  // Still full: the transmitter-empty interrupt will call again.
  if (!(fastPaths_ && holdingEmpty) && !WaitForTransmitterReady()) return;
  if (flowChar) {
    Out(kData, *pendingFlowChar_);
    pendingFlowChar_.reset();
  } else {
    Out(kData, output_.Pop());
  }
}

// The transmitter has taken its byte: the next one, for as long as the IIR
// shows nothing but THRE, so that a text goes out from one interrupt. The
// run's first byte is TransmitNextByte's, which asks whether flow control
// holds output. What it found holds for the rest of the run: output is held
// by an XOFF received or by a required modem line, and the handler learns of
// either only from a received-data or a modem-status step, which ends the
// run (the IIR shows another cause; a modem change alone waits for the run
// to end, as on the chip, where it ranks below THRE). So each further byte
// only needs the holding register empty and a byte to send. Returns the IIR
// that ended the run.
uint8_t SerialPort::OnTransmitterEmpty(uint8_t transmitEmptyId, int& causes) {
  bool sending = false;  // this run has sent, flow control allowing
  for (;;) {
    uint8_t status = In(kLineStatus);
    AccumulateLineStatus(status);
    bool holdingEmpty = (status & kLsrTransmitHoldingEmpty) != 0;
    if (sending && holdingEmpty && !output_.empty()) {
      assert(!OutputHeld() && !pendingFlowChar_ && interruptEnable_ == kIerTransmitting);
      Out(kData, output_.Pop());
    } else {
      transmitterIdle_ = true;
      TransmitNextByte(holdingEmpty);
      if (transmitterIdle_) {  // nothing to send, or held: no THRE until there is
        interruptEnable_ = kIerNormal;
        Out(kInterruptEnable, interruptEnable_);
        transmitInterruptOn_ = false;
        return NextInterruptId(causes);
      }
      // On the general way every byte is TransmitNextByte's.
      sending = fastPaths_ && holdingEmpty;
    }
    uint8_t interruptId = NextInterruptId(causes);
    if (interruptId != transmitEmptyId) return interruptId;
    ++causes;
  }
}

// The IIR, unless the handler has taken as many causes as it may.
uint8_t SerialPort::NextInterruptId(int causes) {
  return causes < kMaxCausesPerInterrupt ? In(kInterruptId) : kIirNone;
}

void SerialPort::HandleInterrupt() {
  int causes = 0;
  uint8_t interruptId = NextInterruptId(causes);
  while ((interruptId & kIirNone) == 0) {
    ++causes;
    switch ((interruptId >> 1) & 0x03) {
      case 0:
        OnModemStatus();
        break;
      case 1:
        interruptId = OnTransmitterEmpty(interruptId, causes);
        continue;
      case 2:
        OnReceivedData(interruptId);
        break;
      default:
        OnLineStatus();
        break;
    }
    interruptId = NextInterruptId(causes);
  }
  EndOfInterrupt();
}

void SerialPort::OnReceivedData(uint8_t interruptId) {
  if (!ReceiveByte(In(kData))) return;
  if ((interruptId & kIirFifosEnabled) == 0) return;
  for (int n = 0; n < kMaxFifoBytes; ++n) {
    uint8_t status = In(kLineStatus);
    AccumulateLineStatus(status);
    if ((status & kLsrDataReady) == 0) return;
    if (!ReceiveByte(In(kData))) return;
  }
}

// False when the byte was lost to a full ring: the received-data step ends.
bool SerialPort::ReceiveByte(uint8_t byte) {
  if (softwareFlow_) {
    uint8_t low = byte & 0x7F;
    if (low == (xoffChar_ & 0x7F)) {
      xoffReceived_ = true;
      return true;
    }
    if (low == (xonChar_ & 0x7F)) {
      xoffReceived_ = false;
      bool outputWaiting = !output_.empty() || pendingFlowChar_.has_value();
      if (outputWaiting && transmitterIdle_) TransmitNextByte();
      return true;
    }
  }
  // The thresholds count the byte that has just come in.
  uint32_t countWithByte = input_.full() ? input_.count() : input_.count() + 1u;
  if (softwareFlow_ && !xoffSent_ && countWithByte >= softwareFull_) {
    xoffSent_ = true;
    SendFlowCharNow(xoffChar_);
  }
  if (controlMask_ != 0 && !hardwareInputHeld_ && countWithByte >= hardwareFull_) {
    uint8_t inactive = static_cast<uint8_t>(~controlActive_ & controlMask_);
    WriteModemControl(static_cast<uint8_t>((modemControl_ & ~controlMask_) | inactive));
    hardwareInputHeld_ = true;
  }
  if (input_.full()) {
    if (overflowCount_ != 0xFFFF) ++overflowCount_;
    return false;
  }
  input_.Push(byte);
  return true;
}

void SerialPort::OnLineStatus() {
  AccumulateLineStatus(In(kLineStatus));
}

void SerialPort::EndOfInterrupt() {
  if (irq_ >= 8) io().Out(kSlaveCommand, kEndOfInterrupt);
  io().Out(kMasterCommand, kEndOfInterrupt);
  if (is8250B_) return;
  // A cause still pending gives the 8259 a new edge.
  uint8_t enabled = In(kInterruptEnable);
  Out(kInterruptEnable, 0);
  Out(kInterruptEnable, enabled);
}

}  // namespace serial
