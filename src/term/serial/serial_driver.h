#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "pc/cpu.h"
#include "term/serial/line_settings.h"
#include "term/serial/port_table.h"

namespace pc {
class Machine;
}

namespace serial {

class SerialPort;

// The UART interrupt driver: its table of open ports, its four interrupt
// entries, the status word PortStatus, and the exit procedure that gives every
// UART back when the program ends. One per program, created while the support
// layers initialise; it must outlive every SerialPort opened on it.
class SerialDriver {
 public:
  static constexpr int kSlotCount = 32;
  static constexpr int kInterruptEntryCount = 4;

  // Installs the driver's exit procedure on the machine.
  explicit SerialDriver(pc::Machine& machine);
  ~SerialDriver();  // closes what is still open
  SerialDriver(const SerialDriver&) = delete;
  SerialDriver& operator=(const SerialDriver&) = delete;

  pc::Machine& machine() { return machine_; }

  uint16_t PortStatus() const { return portStatus_; }
  void SetPortStatus(uint16_t code) { portStatus_ = code; }

  // How COM3 and COM4 pick their addresses (AddressSetMode; default by machine).
  uint8_t addressSetMode = static_cast<uint8_t>(AddressSetMode::kByMachine);

  // Null with PortStatus set when the port cannot be opened. The caller owns
  // the port; the driver's table points at it until ClosePortRecord or the
  // exit procedure, and the port's destructor closes it.
  std::unique_ptr<SerialPort> OpenPortRecord(uint8_t portIndex, uint32_t inputSize,
                                             uint32_t outputSize, uint32_t speed, Parity parity,
                                             uint8_t dataBits, uint8_t stopBits, uint16_t options);
  void ClosePortRecord(SerialPort& port);  // nothing when already closed
  // The exit procedure: closes every port still in the table.
  void CloseAllPorts();

  int OpenPortCount() const;
  // Points the port's interrupt vector at its interrupt entry.
  void PointVectorAtEntry(SerialPort& port);

 private:
  bool FindFreeSlotAndEntry(int& slot, int& entry) const;
  void Release(SerialPort& port);
  pc::InterruptHandler EntryHandler(int entry);

  pc::Machine& machine_;
  uint16_t portStatus_ = 0;
  std::array<SerialPort*, kSlotCount> slots_{};
  std::array<SerialPort*, kInterruptEntryCount> entries_{};
  // Lets the exit procedure notice that the driver is gone.
  std::shared_ptr<SerialDriver*> self_;
};

}  // namespace serial
