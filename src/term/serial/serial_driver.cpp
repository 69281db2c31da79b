/*
 * Opens, registers and closes ports and leads interrupts to them. slots_ and entries_ hold plain
 * pointers to open ports, while the caller owns the object OpenPortRecord returns, so Release must
 * clear both pointers before that object goes away. The handler set in a vector looks its port up
 * in entries_ each time it runs. A failed open gives a null pointer and leaves the reason in
 * portStatus_.
 */
#include "term/serial/serial_driver.h"

#include <new>

#include "pc/machine.h"
#include "term/serial/port_options.h"
#include "term/serial/port_status.h"
#include "term/serial/ps2_detection.h"
#include "term/serial/serial_port.h"
#include "term/serial/uart_class.h"

namespace serial {

SerialDriver::SerialDriver(pc::Machine& machine)
    : machine_(machine), self_(std::make_shared<SerialDriver*>(this)) {
  std::weak_ptr<SerialDriver*> driver = self_;
  machine_.exitProcedures().Install([driver] {
    // The exit procedure may outlive the driver; the weak pointer then fails to lock and nothing
    // is touched.
    if (auto alive = driver.lock()) (*alive)->CloseAllPorts();
  });
}

SerialDriver::~SerialDriver() {
  CloseAllPorts();
}

int SerialDriver::OpenPortCount() const {
  int count = 0;
  for (const auto& slot : slots_) count += slot ? 1 : 0;
  return count;
}

bool SerialDriver::FindFreeSlotAndEntry(int& slot, int& entry) const {
  slot = entry = -1;
  for (int i = 0; i < kSlotCount && slot < 0; ++i) {
    if (!slots_[i]) slot = i;
  }
  for (int i = 0; i < kInterruptEntryCount && entry < 0; ++i) {
    if (entries_[i] == nullptr) entry = i;
  }
  return slot >= 0 && entry >= 0;
}

pc::InterruptHandler SerialDriver::EntryHandler(int entry) {
  // Captures the index, not the port, so after Release the lookup finds null and does nothing.
  return [this, entry] {
    if (SerialPort* port = entries_[entry]) port->HandleInterrupt();
  };
}

void SerialDriver::PointVectorAtEntry(SerialPort& port) {
  if (port.interruptEntry_ < 0) return;
  machine_.cpu().SetVector(port.vector_, EntryHandler(port.interruptEntry_));
}

std::unique_ptr<SerialPort> SerialDriver::OpenPortRecord(uint8_t portIndex, uint32_t inputSize,
                                                         uint32_t outputSize, uint32_t speed,
                                                         Parity parity, uint8_t dataBits,
                                                         uint8_t stopBits, uint16_t options) {
  portStatus_ = kNoError;
  // Checked at 32 bits, before the casts to uint16_t below could cut a large size down to a small
  // one.
  if (inputSize < kMinBufferSize || inputSize > kMaxBufferSize || outputSize < kMinBufferSize ||
      outputSize > kMaxBufferSize) {
    portStatus_ = kBufferSizeRange;
    return nullptr;
  }
  if (portIndex >= kPortCount) {
    portStatus_ = kInvalidArgument;
    return nullptr;
  }
  std::unique_ptr<SerialPort> port(new (std::nothrow) SerialPort(*this, portIndex));
  if (!port || !port->input_.Allocate(static_cast<uint16_t>(inputSize)) ||
      !port->output_.Allocate(static_cast<uint16_t>(outputSize))) {
    portStatus_ = kNoMemory;
    return nullptr;
  }

  PortAddress address =
      ResolvePortAddress(portIndex, addressSetMode, IsPs2Machine(ReadSystemModel(machine_)));
  port->registers_.SetBase(address.base);
  port->irq_ = address.irq;
  port->vector_ = address.vector;
  pc::IoBus& io = machine_.io();
  if (!UartLooksPresent(io, address.base)) {
    portStatus_ = kNoUart;
    return nullptr;
  }
  port->uartClass_ = ClassifyUart(io, address.base, false);
  port->SaveState(port->savedAtOpen_);

  int slot, entry;
  // Nothing is registered yet, so failing here only has to free the port.
  if (!FindFreeSlotAndEntry(slot, entry)) {
    portStatus_ = kNoFreeSlot;
    return nullptr;
  }
  port->slot_ = slot;
  port->interruptEntry_ = entry;
  port->open_ = true;
  slots_[slot] = port.get();
  entries_[entry] = port.get();
  // Read before PointVectorAtEntry replaces it, or closing would restore the driver's own handler.
  port->vectorAtOpen_ = machine_.cpu().GetVector(address.vector);
  PointVectorAtEntry(*port);

  port->options_ = kDefaultOptions;
  port->is8250B_ = port->uartClass_ == UartClass::k8250B;
  port->ReadLineSettingsFromUart();
  // Neither call touches the vector, which PointVectorAtEntry has already set.
  port->Deactivate(false);
  port->Activate(false);

  port->SetLine(speed, parity, dataBits, stopBits);
  if (portStatus_ != kNoError) {
    // Kept aside so that the clean-up below cannot replace the reason for the failure.
    uint16_t failure = portStatus_;
    port->Deactivate(true);
    Release(*port);
    portStatus_ = failure;
    return nullptr;
  }
  // Activate sets kOptionSecondController from the IRQ, so the caller's value for that bit is
  // ignored.
  port->options_ = static_cast<uint16_t>((options & ~kOptionSecondController) |
                                         (port->options_ & kOptionSecondController));
  bool raise = (port->options_ & kOptionRaiseLinesOnOpen) != 0;
  port->SetModemLines(raise, raise);
  return port;
}

void SerialDriver::Release(SerialPort& port) {
  if (port.interruptEntry_ >= 0) entries_[port.interruptEntry_] = nullptr;
  if (port.slot_ >= 0) slots_[port.slot_] = nullptr;
  port.open_ = false;
}

void SerialDriver::ClosePortRecord(SerialPort& port) {
  // A second close does nothing. ReleaseUart comes before Release, while entries_ still leads
  // interrupts to the port.
  if (!port.open_) return;
  port.ReleaseUart();
  Release(port);
}

void SerialDriver::CloseAllPorts() {
  for (SerialPort* port : slots_) {
    // The loop variable is a copy of the pointer, so Release can clear the slot during the loop.
    if (port) ClosePortRecord(*port);
  }
}

}  // namespace serial
