#include "run/door.h"
#include "term/abort_reason.h"
#include "term/serial/serial_port.h"

namespace run {
namespace {

// The flow-control marks, in received bytes.
constexpr uint16_t kXoffMark = 1536;
constexpr uint16_t kXonMark = 512;
constexpr uint16_t kRtsDropMark = 1843;
constexpr uint16_t kRtsRaiseMark = 205;
constexpr uint16_t kOptionsCleared = 0x0027;
constexpr uint32_t kCloseDrainTicks = 1092;
// A caller who keeps carrier but stops reading leaves the transmitter busy;
// the close waits for it no longer than for one write.
constexpr uint32_t kTransmitterTicks = 182;
constexpr uint32_t kOneSecondTicks = 18;

}  // namespace

void Door::OpenCallerLine() {
  DoorState& s = state_;
  const bbs::CallerRecord& caller = s.CallerRecord;
  uint32_t speed;
  if (caller.openAtConnectSpeed) {
    s.doorLog.WriteDebugLine("  Opened port with Baud Rate = " +
                             std::to_string(caller.connectSpeed));
    speed = static_cast<uint32_t>(caller.connectSpeed);
  } else {
    s.doorLog.WriteDebugLine("  Opened port with Max Baud = " +
                             std::to_string(caller.maxPortSpeed));
    speed = static_cast<uint32_t>(caller.maxPortSpeed);
  }
  // Port 0 in the drop file would be index 255: no such port, the open fails.
  uint8_t index = static_cast<uint8_t>(caller.comPort - 1);
  if (!(s.port = serial::OpenPort(driver_, index, speed))) {
    AbortDoor(term::kPortOpenFailed);
  }
  terminal().SetPort(s.port.get());
  serial::SerialPort& port = *s.port;
  port.ClearOptions(kOptionsCleared);
  port.EnableSoftwareFlow(kXoffMark, kXonMark);
  port.EnableHardwareFlow(kRtsDropMark, kRtsRaiseMark,
                          serial::kFlowUseRts | serial::kFlowRequireCts);
  if (port.PortStatus() != serial::kNoError) AbortDoor(term::kFlowControlFailed);
  // The first wait may come before the first read starts the limit.
  terminal().RestartInactivityTimer();
  port.SetWaitHook([this] { return IdleCheck(); });
  if (!port.CarrierDetect()) AbortDoor(term::kCarrierLost);
}

bool Door::CarrierPresent() {
  return state_.port && state_.port->CarrierDetect();
}

void Door::ClosePort() {
  DoorState& s = state_;
  if (!s.port) return;
  serial::SerialPort& port = *s.port;
  if (s.HangUpOnClose) port.SetOptions(serial::kOptionHangUpOnClose);
  if (!s.CarrierLost) {
    // Each wait ends early when the caller hangs up.
    port.DrainOutput(kCloseDrainTicks);
    port.WaitTransmitterEmpty(kTransmitterTicks);
  }
  terminal().SetPort(nullptr);
  port.Close();
  s.port.reset();
}

uint8_t Door::WaitOneSecondForKey() {
  term::Terminal& caller = terminal();
  if (caller.LocalMode || !state_.port) return caller.WaitLocalKey(1000);
  std::optional<uint8_t> byte = state_.port->ReadByteTimed(kOneSecondTicks);
  if (byte) caller.sharedKey = *byte;
  // A console key that ended the wait stays in the shared key.
  return caller.sharedKey;
}

}  // namespace run
