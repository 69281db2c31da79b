#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pc {

// A device that answers IN and OUT on a range of I/O ports.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t ReadPort(uint16_t offset) = 0;  // offset from the range's base
  virtual void WritePort(uint16_t offset, uint8_t value) = 0;
};

// The PC's I/O port space. A port no device answers reads as FFh.
class IoBus {
 public:
  IoBus();
  void Attach(uint16_t base, uint16_t count, IoDevice* device);
  void Detach(IoDevice* device);

  uint8_t In(uint16_t port) {
    uint8_t owner = owners_[port];
    if (owner == kNoOwner) return 0xFF;
    const Range& range = ranges_[owner];
    return range.device->ReadPort(static_cast<uint16_t>(port - range.base));
  }
  void Out(uint16_t port, uint8_t value) {
    uint8_t owner = owners_[port];
    if (owner != kNoOwner) {
      const Range& range = ranges_[owner];
      range.device->WritePort(static_cast<uint16_t>(port - range.base), value);
    }
    if (!afterOutHeld && afterOut) afterOut();
  }

  // Runs after every OUT: an instruction boundary, where a request the write
  // raised (an enabled THRE, an unmasked IRQ) is taken at once.
  std::function<void()> afterOut;
  // Set while an interrupt handler runs: nothing is taken inside one, and the
  // handler's writes (three a byte sent) should not pay for asking.
  bool afterOutHeld = false;

 private:
  static constexpr uint8_t kNoOwner = 0xFF;
  static constexpr size_t kPortCount = 0x10000;

  struct Range {
    uint16_t base;
    uint16_t count;
    IoDevice* device;
  };
  void MapPorts();

  // Fixed storage: every IN and OUT reaches its range with one load less.
  std::array<Range, kNoOwner> ranges_{};
  size_t rangeCount_ = 0;
  // Which range answers each port: every IN and OUT is one look-up.
  std::unique_ptr<uint8_t[]> owners_;
};

}  // namespace pc
