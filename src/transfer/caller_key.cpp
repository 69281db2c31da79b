/*
 * Waits for one key, from the local keyboard or the serial port, and leaves a remote key in the
 * terminal's sharedKey as well.
 */
#include "transfer/caller_key.h"

#include <optional>

#include "term/abort_reason.h"
#include "term/serial/serial_port.h"

namespace transfer {
namespace {

constexpr uint32_t kKeyTicks = 3276;  // about 180 seconds

}  // namespace

uint8_t ReadTransferKey(term::Terminal& caller, term::DoorControl& door) {
  serial::SerialPort* port = caller.port();
  if (caller.LocalMode || port == nullptr) return caller.ReadLocalKey();
  // Cleared before the wait, because whatever is stored here meanwhile is returned when no byte
  // arrives.
  caller.sharedKey = 0;
  std::optional<uint8_t> byte = port->ReadByteTimed(kKeyTicks);
  if (port->Reported(serial::kTimeOut)) door.AbortDoor(term::kKeyboardInactivity);
  if (byte) caller.sharedKey = *byte;
  return caller.sharedKey;
}

}  // namespace transfer
