#include "pc/io_bus.h"

#include <algorithm>

namespace pc {

void IoBus::Attach(uint16_t base, uint16_t count, IoDevice* device) {
  ranges_.push_back({base, count, device});
}

void IoBus::Detach(IoDevice* device) {
  std::erase_if(ranges_, [device](const Range& range) { return range.device == device; });
}

uint8_t IoBus::In(uint16_t port) {
  // The range attached last answers first, so a device can stand in for another.
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
    if (port >= range->base && port - range->base < range->count) {
      return range->device->ReadPort(static_cast<uint16_t>(port - range->base));
    }
  }
  return 0xFF;
}

void IoBus::Out(uint16_t port, uint8_t value) {
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
    if (port >= range->base && port - range->base < range->count) {
      range->device->WritePort(static_cast<uint16_t>(port - range->base), value);
      break;
    }
  }
  if (afterOut) afterOut();
}

}  // namespace pc
