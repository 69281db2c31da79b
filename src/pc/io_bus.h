#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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
  void Attach(uint16_t base, uint16_t count, IoDevice* device);
  void Detach(IoDevice* device);
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // Runs after every OUT: an instruction boundary, where a request the write
  // raised (an enabled THRE, an unmasked IRQ) is taken at once.
  std::function<void()> afterOut;

 private:
  struct Range {
    uint16_t base;
    uint16_t count;
    IoDevice* device;
  };
  std::vector<Range> ranges_;
};

}  // namespace pc
