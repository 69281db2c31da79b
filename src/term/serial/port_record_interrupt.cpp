#include "pc/machine.h"
#include "term/serial/port_record.h"
#include "term/serial/serial_driver.h"
#include "term/serial/uart_registers.h"

namespace serial {
namespace {

// A UART that never stops reporting causes (a broken chip, or none) must not
// hold the machine inside the handler for ever.
constexpr int kMaxCausesPerInterrupt = 512;
constexpr int kMaxFifoBytes = 4096;
constexpr uint8_t kKeptModemChanges = 0x0B;  // delta CTS, delta DSR, delta DCD

}  // namespace

void PortRecord::OnModemStatus() {
  uint8_t status = In(kRegModemStatus);
  modemStatus = static_cast<uint8_t>(status | (modemStatus & kKeptModemChanges));
  bool outputWaiting = !output.empty() || pendingFlowChar.has_value();
  if (outputWaiting && transmitterIdle) TransmitNextByte();
}

// Every byte of a text comes here: the common case, the next byte of a text
// under way, is inline in the handler's loop.
inline void PortRecord::OnTransmitterEmpty() {
  // The LSR read cannot look at the record: the transmitter is marked idle
  // only on the way that does not send at once.
  uint8_t status = In(kRegLineStatus);
  AccumulateLineStatus(status);
  // A byte of a longer text, the transmitter enabled and nothing held: what
  // TransmitNextByte would do, without its checks for the first byte.
  bool sending = transmitInterruptOn && interruptEnable == kIerTransmitting;
  if (sending && (status & kLsrThrEmpty) && !pendingFlowChar && !output.empty() && !OutputHeld()) {
    transmitterIdle = false;
    Out(kRegData, output.Pop());
    return;
  }
  transmitterIdle = true;
  TransmitOrRest(status);
}

void PortRecord::TransmitOrRest(uint8_t lineStatus) {
  TransmitNextByte((lineStatus & kLsrThrEmpty) != 0);
  if (transmitterIdle) {
    interruptEnable = kIerNormal;
    Out(kRegInterruptEnable, interruptEnable);
    transmitInterruptOn = false;
  }
}

void PortRecord::HandleInterrupt() {
  for (int cause = 0; cause < kMaxCausesPerInterrupt; ++cause) {
    uint8_t interruptId = In(kRegInterruptId);
    if (interruptId & kIirNoInterrupt) break;
    switch ((interruptId >> 1) & 0x03) {
      case 0:
        OnModemStatus();
        break;
      case 1:
        OnTransmitterEmpty();
        break;
      case 2:
        OnReceivedData(interruptId);
        break;
      default:
        OnLineStatus();
        break;
    }
  }
  EndOfInterrupt();
}

void PortRecord::OnReceivedData(uint8_t interruptId) {
  if (!ReceiveByte(In(kRegData))) return;
  if ((interruptId & kIirFifoBits) == 0) return;
  for (int n = 0; n < kMaxFifoBytes; ++n) {
    uint8_t status = In(kRegLineStatus);
    AccumulateLineStatus(status);
    if ((status & kLsrDataReady) == 0) return;
    if (!ReceiveByte(In(kRegData))) return;
  }
}

// False when the byte was lost to a full ring: the received-data step ends.
bool PortRecord::ReceiveByte(uint8_t byte) {
  if (softwareFlow) {
    uint8_t low = byte & 0x7F;
    if (low == (xoffChar & 0x7F)) {
      xoffReceived = true;
      return true;
    }
    if (low == (xonChar & 0x7F)) {
      xoffReceived = false;
      bool outputWaiting = !output.empty() || pendingFlowChar.has_value();
      if (outputWaiting && transmitterIdle) TransmitNextByte();
      return true;
    }
  }
  // The thresholds count the byte that has just come in.
  uint32_t countWithByte = input.full() ? input.count() : input.count() + 1u;
  if (softwareFlow && !xoffSent && countWithByte >= softwareFull) {
    xoffSent = true;
    SendFlowCharNow(xoffChar);
  }
  if (controlMask != 0 && !hardwareInputHeld && countWithByte >= hardwareFull) {
    uint8_t inactive = static_cast<uint8_t>(~controlActive & controlMask);
    WriteModemControl(static_cast<uint8_t>((modemControl & ~controlMask) | inactive));
    hardwareInputHeld = true;
  }
  if (input.full()) {
    if (overflowCount != 0xFFFF) ++overflowCount;
    return false;
  }
  input.Push(byte);
  return true;
}

void PortRecord::OnLineStatus() {
  uint8_t status = In(kRegLineStatus);
  AccumulateLineStatus(status);
  if (status & kLsrBreak) breakReceived = true;
}

void PortRecord::EndOfInterrupt() {
  if (irq >= 8) io().Out(kSlaveCommand, kEndOfInterrupt);
  io().Out(kMasterCommand, kEndOfInterrupt);
  if (is8250B) return;
  // A cause still pending gives the 8259 a new edge.
  uint8_t enabled = In(kRegInterruptEnable);
  Out(kRegInterruptEnable, 0);
  Out(kRegInterruptEnable, enabled);
}

}  // namespace serial
