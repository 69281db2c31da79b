/*
 * Switches XON/XOFF and modem-line flow control on and off for one port record and reports each as
 * a small state number. The enable calls store thresholds and masks that ReceiveByte later
 * compares with the input ring as bytes arrive, and ResumeInputFlow as they are read. The
 * interrupt handler uses the same fields, so they change under an InterruptGuard.
 */
#include "pc/machine.h"
#include "pc/uart_registers.h"
#include "term/serial/port_options.h"
#include "term/serial/port_record.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"

namespace serial {

using namespace pc::uart;
namespace {

// The combined case comes first, or both holds together would give 3 and never 4. With flow
// control on, 1 means nothing is held.
uint8_t FlowState(bool on, bool outputHeld, bool inputHeld) {
  if (!on) return 0;
  if (outputHeld && inputHeld) return 4;
  if (inputHeld) return 3;
  if (outputHeld) return 2;
  return 1;
}

}  // namespace

void PortRecord::EnableSoftwareFlow(uint16_t full, uint16_t resume) {
  SetStatus(kNoError);
  // Input is held at full and let go below resume, so equal values still work: with both at 100,
  // the 100th byte holds and reading one releases.
  if (full < kMinBufferSize || full > input.size() || resume < kMinBufferSize || resume > full) {
    ReportPortError(kFlowThresholdRange);
    return;
  }
  pc::InterruptGuard noInterrupts(cpu());
  softwareFull = full;
  softwareResume = resume;
  softwareFlow = true;
}

void PortRecord::DisableSoftwareFlow() {
  pc::InterruptGuard noInterrupts(cpu());
  softwareFlow = false;
  xoffReceived = false;
  if (xoffSent) {
    // The far end is still waiting for leave to send.
    xoffSent = false;
    SendFlowCharNow(xonChar);
  }
  // Dropping the received XOFF may free queued output, and an idle transmitter has its THRE
  // interrupt off, so it must be started by hand.
  if (transmitterIdle) TransmitNextByte();
}

uint8_t PortRecord::SoftwareFlowState() const {
  return FlowState(softwareFlow, xoffReceived, xoffSent);
}

void PortRecord::ResumeSoftwareFlow() {
  pc::InterruptGuard noInterrupts(cpu());
  xoffReceived = false;
  if (transmitterIdle) TransmitNextByte();
}

// ReceiveByte compares the low seven bits, so 0x11 also matches 0x91; if both characters share
// those bits, the byte counts as XOFF.
void PortRecord::SetFlowChars(uint8_t xon, uint8_t xoff) {
  pc::InterruptGuard noInterrupts(cpu());
  xonChar = xon;
  xoffChar = xoff;
}

void PortRecord::EnableHardwareFlow(uint16_t full, uint16_t resume, uint8_t flowOptions) {
  SetStatus(kNoError);
  if (flowOptions == 0) {
    ReportPortError(kInvalidArgument);
    return;
  }
  if (full < kMinBufferSize || full > input.size() || resume < kMinBufferSize || resume > full) {
    ReportPortError(kFlowThresholdRange);
    return;
  }
  pc::InterruptGuard noInterrupts(cpu());
  controlMask = static_cast<uint8_t>(((flowOptions & kFlowUseDtr) ? kMcrDtr : 0) |
                                     ((flowOptions & kFlowUseRts) ? kMcrRts : 0));
  // An active-low line is in controlMask but not in controlActive: its asserted state is a 0 bit.
  controlActive =
      static_cast<uint8_t>(controlMask & ~(((flowOptions & kFlowDtrActiveLow) ? kMcrDtr : 0) |
                                           ((flowOptions & kFlowRtsActiveLow) ? kMcrRts : 0)));
  statusMask = static_cast<uint8_t>(((flowOptions & kFlowRequireDsr) ? kMsrDsr : 0) |
                                    ((flowOptions & kFlowRequireCts) ? kMsrCts : 0));
  statusExpected =
      static_cast<uint8_t>(statusMask & ~(((flowOptions & kFlowDsrActiveLow) ? kMsrDsr : 0) |
                                          ((flowOptions & kFlowCtsActiveLow) ? kMsrCts : 0)));
  hardwareFull = full;
  hardwareResume = resume;
  // ReceiveByte and ResumeInputFlow write the lines only when this flag changes, so flag and lines
  // must start out agreeing with the present count.
  hardwareInputHeld = input.count() >= full;
  if (controlMask != 0) {
    uint8_t lines =
        hardwareInputHeld ? static_cast<uint8_t>(~controlActive & controlMask) : controlActive;
    WriteModemControl(static_cast<uint8_t>((modemControl & ~controlMask) | lines));
  }
}

void PortRecord::DisableHardwareFlow() {
  pc::InterruptGuard noInterrupts(cpu());
  if (hardwareInputHeld && controlMask != 0) {
    WriteModemControl(static_cast<uint8_t>((modemControl & ~controlMask) | controlActive));
  }
  hardwareInputHeld = false;
  controlMask = controlActive = statusMask = statusExpected = 0;
  if (transmitterIdle) TransmitNextByte();
}

uint8_t PortRecord::HardwareFlowState() const {
  bool on = controlMask != 0 || statusMask != 0;
  bool outputHeld = statusMask != 0 && (modemStatus & statusMask) != statusExpected;
  return FlowState(on, outputHeld, hardwareInputHeld);
}

}  // namespace serial
