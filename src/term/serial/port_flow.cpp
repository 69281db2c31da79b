/*
 * Configures software (XON/XOFF) and hardware (modem line) flow control and reports their state.
 * The settings stored here are acted on elsewhere: ReceiveByte stops the far end at the full mark,
 * ResumeInputFlow releases it below the resume mark, and TransmitNextByte checks for a hold before
 * sending data. Because the handler reads the same fields, they are changed with interrupts off.
 * Switching a kind of flow control off also undoes the holds it caused, in both directions.
 */
#include "pc/machine.h"
#include "pc/uart_registers.h"
#include "term/serial/port_options.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace serial {

using namespace pc::uart;
namespace {

uint8_t FlowState(bool on, bool outputHeld, bool inputHeld) {
  // Off wins over both held flags.
  if (!on) return 0;
  if (outputHeld && inputHeld) return 4;
  if (inputHeld) return 3;
  if (outputHeld) return 2;
  return 1;
}

}  // namespace

void SerialPort::EnableSoftwareFlow(uint16_t full, uint16_t resume) {
  SetStatus(kNoError);
  // Accepted marks satisfy 10 <= resume <= full <= ring size. A refused call leaves the earlier
  // settings in force.
  if (full < kMinBufferSize || full > input_.size() || resume < kMinBufferSize || resume > full) {
    ReportPortError(kFlowThresholdRange);
    return;
  }
  pc::InterruptGuard noInterrupts(cpu());
  softwareFull_ = full;
  softwareResume_ = resume;
  softwareFlow_ = true;
}

void SerialPort::DisableSoftwareFlow() {
  pc::InterruptGuard noInterrupts(cpu());
  softwareFlow_ = false;
  xoffReceived_ = false;
  if (xoffSent_) {
    // The far end is still waiting for leave to send.
    xoffSent_ = false;
    SendFlowCharNow(xonChar_);
  }
  // An idle transmitter has its interrupt disabled, so output that an XOFF had stopped must be
  // restarted here.
  if (transmitterIdle_) TransmitNextByte();
}

uint8_t SerialPort::SoftwareFlowState() const {
  return FlowState(softwareFlow_, xoffReceived_, xoffSent_);
}

void SerialPort::ResumeSoftwareFlow() {
  pc::InterruptGuard noInterrupts(cpu());
  xoffReceived_ = false;
  if (transmitterIdle_) TransmitNextByte();
}

void SerialPort::SetFlowChars(uint8_t xon, uint8_t xoff) {
  // The handler compares incoming bytes with both characters and must not meet one new and one
  // old.
  pc::InterruptGuard noInterrupts(cpu());
  xonChar_ = xon;
  xoffChar_ = xoff;
}

void SerialPort::EnableHardwareFlow(uint16_t full, uint16_t resume, uint8_t flowOptions) {
  SetStatus(kNoError);
  if (flowOptions == 0) {
    ReportPortError(kInvalidArgument);
    return;
  }
  if (full < kMinBufferSize || full > input_.size() || resume < kMinBufferSize || resume > full) {
    ReportPortError(kFlowThresholdRange);
    return;
  }
  pc::InterruptGuard noInterrupts(cpu());
  // Example: flowOptions 0x2A (RTS used and active low, CTS required) gives controlMask_ =
  // kMcrRts, controlActive_ = 0, and kMsrCts in both statusMask_ and statusExpected_.
  controlMask_ = static_cast<uint8_t>(((flowOptions & kFlowUseDtr) ? kMcrDtr : 0) |
                                      ((flowOptions & kFlowUseRts) ? kMcrRts : 0));
  controlActive_ =
      static_cast<uint8_t>(controlMask_ & ~(((flowOptions & kFlowDtrActiveLow) ? kMcrDtr : 0) |
                                            ((flowOptions & kFlowRtsActiveLow) ? kMcrRts : 0)));
  statusMask_ = static_cast<uint8_t>(((flowOptions & kFlowRequireDsr) ? kMsrDsr : 0) |
                                     ((flowOptions & kFlowRequireCts) ? kMsrCts : 0));
  statusExpected_ =
      static_cast<uint8_t>(statusMask_ & ~(((flowOptions & kFlowDsrActiveLow) ? kMsrDsr : 0) |
                                           ((flowOptions & kFlowCtsActiveLow) ? kMsrCts : 0)));
  hardwareFull_ = full;
  hardwareResume_ = resume;
  // The ring may already have reached the mark, so the lines are set now and not at the next
  // received byte.
  hardwareInputHeld_ = input_.count() >= full;
  if (controlMask_ != 0) {
    uint8_t lines =
        hardwareInputHeld_ ? static_cast<uint8_t>(~controlActive_ & controlMask_) : controlActive_;
    WriteModemControl(static_cast<uint8_t>((modemControl_ & ~controlMask_) | lines));
  }
}

void SerialPort::DisableHardwareFlow() {
  pc::InterruptGuard noInterrupts(cpu());
  // The lines are released before the masks are cleared, because the masks say which lines those
  // are.
  if (hardwareInputHeld_ && controlMask_ != 0) {
    WriteModemControl(static_cast<uint8_t>((modemControl_ & ~controlMask_) | controlActive_));
  }
  hardwareInputHeld_ = false;
  controlMask_ = controlActive_ = statusMask_ = statusExpected_ = 0;
  if (transmitterIdle_) TransmitNextByte();
}

uint8_t SerialPort::HardwareFlowState() const {
  bool on = controlMask_ != 0 || statusMask_ != 0;
  // Judged from the last stored modem status; the register is not read here.
  bool outputHeld = statusMask_ != 0 && (modemStatus_ & statusMask_) != statusExpected_;
  return FlowState(on, outputHeld, hardwareInputHeld_);
}

}  // namespace serial
