#pragma once

#include <array>
#include <cassert>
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
    AfterOut();
  }

  // A driver's view of one device's registers (a UART's eight ports from
  // `base`): the device that answers them is looked up once, and again only
  // after the bus's ranges changed, since which card decodes an address
  // changes only when a card is added or taken away.
  class Window {
   public:
    explicit Window(IoBus& bus);
    void SetBase(uint16_t base) {
      base_ = base;
      generation_ = 0;
    }
    uint16_t base() const { return base_; }
    uint8_t In(uint16_t reg) {
      if (Aimed()) {
        assert(AimHolds(reg));
        return device_->ReadPort(static_cast<uint16_t>(offset_ + reg));
      }
      return InUnaimed(reg);
    }
    void Out(uint16_t reg, uint8_t value) {
      if (Aimed()) {
        assert(AimHolds(reg));
        device_->WritePort(static_cast<uint16_t>(offset_ + reg), value);
        bus_->AfterOut();
      } else {
        OutUnaimed(reg, value);
      }
    }

   private:
    static constexpr uint16_t kPorts = 8;
    bool Aimed() const { return generation_ == bus_->generation_; }
    uint8_t InUnaimed(uint16_t reg);
    void OutUnaimed(uint16_t reg, uint8_t value);
    // Aimed only when one range answers all of the window's ports.
    void Aim();
    // The bus would route the access where the window does.
    bool AimHolds(uint16_t reg) const;

    IoBus* bus_;
    bool fastPaths_;  // false: every access goes through the bus (pc::generalPathsOnly)
    IoDevice* device_ = nullptr;
    uint16_t base_ = 0;
    uint16_t offset_ = 0;      // the device's own offset of base
    uint32_t generation_ = 0;  // the bus's starts at 1: never aimed
  };

  // Runs after every OUT: an instruction boundary, where a request the write
  // raised (an enabled THRE, an unmasked IRQ) is taken at once.
  std::function<void()> afterOut;
  // Set while an interrupt handler runs: nothing is taken inside one, and the
  // handler's writes (three a byte sent) should not pay for asking.
  bool afterOutHeld = false;

 private:
  void AfterOut() {
    if (!afterOutHeld && afterOut) afterOut();
  }

  static constexpr uint8_t kNoOwner = 0xFF;
  static constexpr size_t kPortCount = 0x10000;

  struct Range {
    uint16_t base;
    uint16_t count;
    IoDevice* device;
  };
  void MapPorts();

  // Fixed storage, as a PC's decoders are fixed.
  std::array<Range, kNoOwner> ranges_{};
  size_t rangeCount_ = 0;
  // Which range answers each port: every IN and OUT is one look-up.
  std::unique_ptr<uint8_t[]> owners_;
  // Counts changes to the ranges, so that a Window knows when to look again.
  uint32_t generation_ = 1;
};

}  // namespace pc
