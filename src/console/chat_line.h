#pragma once

#include <optional>

#include "screen/terminal_window.h"
#include "term/serial/serial_port.h"

namespace console {

// The caller's line as the chat window reads it: bytes taken from the port's
// input buffer without waiting, and the port's wait hook on every pass, so
// that the run still watches the carrier while the chat has the console.
class ChatLine final : public screen::TerminalLine {
 public:
  explicit ChatLine(serial::SerialPort& port) : port_(port) {}
  std::optional<uint8_t> ReceivedByte() override;
  void Watch() override { port_.WaitHook(); }

 private:
  serial::SerialPort& port_;
};

}  // namespace console
