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

// The first THRE of a text's run in one interrupt; true when it sent the
// next byte by the short way, with the transmitter enabled and nothing held.
inline bool PortRecord::OnTransmitterEmpty() {
  // The LSR read cannot look at the record: the transmitter is marked idle
  // (TransmitOrRest) only on the way that does not send at once.
  uint8_t status = In(kRegLineStatus);
  AccumulateLineStatus(status);
  // What TransmitNextByte would do, without its checks for the first byte.
  bool sending = transmitInterruptOn && interruptEnable == kIerTransmitting;
  if (fastPaths_ && sending && (status & kLsrThrEmpty) && !pendingFlowChar && !output.empty() &&
      !OutputHeld()) {
    transmitterIdle = false;
    Out(kRegData, output.Pop());
    return true;
  }
  TransmitOrRest(status);
  return false;
}

// The transmitter is idle: the next byte, or the THRE interrupt off.
void PortRecord::TransmitOrRest(uint8_t lineStatus) {
  transmitterIdle = true;
  TransmitNextByte((lineStatus & kLsrThrEmpty) != 0);
  if (transmitterIdle) {
    interruptEnable = kIerNormal;
    Out(kRegInterruptEnable, interruptEnable);
    transmitInterruptOn = false;
  }
}

// The rest of a text, one byte a THRE, for as long as the IIR shows THRE and
// nothing else: what OnTransmitterEmpty does for each, without asking again
// what cannot have changed. The flow state changes only with an MSR read or
// a received byte, and either comes as another cause first. Returns the next
// IIR, or none at the limit of causes.
uint8_t PortRecord::SendRestOfText(uint8_t transmitEmptyId, int& causes) {
  while (causes < kMaxCausesPerInterrupt) {
    uint8_t interruptId = In(kRegInterruptId);
    if (interruptId != transmitEmptyId) return interruptId;
    ++causes;
    uint8_t status = In(kRegLineStatus);
    AccumulateLineStatus(status);
    if ((status & kLsrThrEmpty) == 0 || output.empty()) {
      TransmitOrRest(status);
      return NextInterruptId(causes);
    }
    Out(kRegData, output.Pop());
  }
  return kIirNoInterrupt;
}

// The IIR, unless the handler has taken as many causes as it may.
uint8_t PortRecord::NextInterruptId(int causes) {
  return causes < kMaxCausesPerInterrupt ? In(kRegInterruptId) : kIirNoInterrupt;
}

void PortRecord::HandleInterrupt() {
  int causes = 0;
  uint8_t interruptId = NextInterruptId(causes);
  while ((interruptId & kIirNoInterrupt) == 0) {
    ++causes;
    switch ((interruptId >> 1) & 0x03) {
      case 0:
        OnModemStatus();
        break;
      case 1:
        if (OnTransmitterEmpty()) {
          interruptId = SendRestOfText(interruptId, causes);
          continue;
        }
        break;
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
