#include "term/serial/serial_driver.h"

#include <new>

#include "pc/machine.h"
#include "term/serial/port_options.h"
#include "term/serial/port_status.h"
#include "term/serial/ps2_detection.h"
#include "term/serial/uart_class.h"

namespace serial {

SerialDriver::SerialDriver(pc::Machine& machine)
    : machine_(machine), self_(std::make_shared<SerialDriver*>(this)) {
  std::weak_ptr<SerialDriver*> driver = self_;
  machine_.exitProcedures().Install([driver] {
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
  return [this, entry] {
    if (PortRecord* record = entries_[entry]) record->HandleInterrupt();
  };
}

void SerialDriver::PointVectorAtEntry(PortRecord& record) {
  if (record.interruptEntry < 0) return;
  machine_.cpu().SetVector(record.vector, EntryHandler(record.interruptEntry));
}

std::shared_ptr<PortRecord> SerialDriver::OpenPortRecord(uint8_t portIndex, uint32_t inputSize,
                                                         uint32_t outputSize, uint32_t speed,
                                                         Parity parity, uint8_t dataBits,
                                                         uint8_t stopBits, uint16_t options) {
  portStatus_ = kNoError;
  if (inputSize < kMinBufferSize || inputSize > kMaxBufferSize || outputSize < kMinBufferSize ||
      outputSize > kMaxBufferSize) {
    portStatus_ = kBufferSizeRange;
    return nullptr;
  }
  if (portIndex >= kPortCount) {
    portStatus_ = kInvalidArgument;
    return nullptr;
  }
  std::shared_ptr<PortRecord> record(new (std::nothrow) PortRecord(*this, portIndex));
  if (!record || !record->input.Allocate(static_cast<uint16_t>(inputSize)) ||
      !record->output.Allocate(static_cast<uint16_t>(outputSize))) {
    portStatus_ = kNoMemory;
    return nullptr;
  }

  PortAddress address =
      ResolvePortAddress(portIndex, addressSetMode, IsPs2Machine(ReadSystemModel(machine_)));
  record->SetBase(address.base);
  record->irq = address.irq;
  record->vector = address.vector;
  pc::IoBus& io = machine_.io();
  if (!UartLooksPresent(io, address.base)) {
    portStatus_ = kNoUart;
    return nullptr;
  }
  record->uartClass = ClassifyUart(io, address.base, false);
  record->SaveState(record->savedAtOpen);

  int slot, entry;
  if (!FindFreeSlotAndEntry(slot, entry)) {
    portStatus_ = kNoFreeSlot;
    return nullptr;
  }
  record->slot = slot;
  record->interruptEntry = entry;
  record->open = true;
  slots_[slot] = record;
  entries_[entry] = record.get();
  record->vectorAtOpen = machine_.cpu().GetVector(address.vector);
  PointVectorAtEntry(*record);

  record->options = kDefaultOptions;
  record->is8250B = record->uartClass == UartClass::k8250B;
  record->ReadLineSettingsFromUart();
  record->Deactivate(false);
  record->Activate(false);

  record->SetLine(speed, parity, dataBits, stopBits);
  if (portStatus_ != kNoError) {
    uint16_t failure = portStatus_;
    record->Deactivate(true);
    Release(*record);
    portStatus_ = failure;
    return nullptr;
  }
  record->options = static_cast<uint16_t>((options & ~kOptionSecondController) |
                                          (record->options & kOptionSecondController));
  bool raise = (record->options & kOptionRaiseLinesOnOpen) != 0;
  record->SetModemLines(raise, raise);
  return record;
}

void SerialDriver::Release(PortRecord& record) {
  if (record.interruptEntry >= 0) entries_[record.interruptEntry] = nullptr;
  record.open = false;
  // Last: the table may hold the only reference.
  if (record.slot >= 0) slots_[record.slot].reset();
}

void SerialDriver::ClosePortRecord(PortRecord& record) {
  if (!record.open) return;
  record.ReleaseUart();
  Release(record);
}

void SerialDriver::CloseAllPorts() {
  for (auto& slot : slots_) {
    if (slot) ClosePortRecord(*slot);
  }
}

}  // namespace serial
