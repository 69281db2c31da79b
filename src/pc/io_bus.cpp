#include "pc/io_bus.h"

#include <algorithm>
#include <stdexcept>

namespace pc {

IoBus::IoBus() : owners_(std::make_unique<uint8_t[]>(kPortCount)) {
  MapPorts();
}

void IoBus::Attach(uint16_t base, uint16_t count, IoDevice* device) {
  if (rangeCount_ >= kNoOwner) throw std::length_error("too many I/O port ranges");
  ranges_[rangeCount_++] = {base, count, device};
  MapPorts();
}

void IoBus::Detach(IoDevice* device) {
  auto end = std::remove_if(ranges_.begin(), ranges_.begin() + rangeCount_,
                            [device](const Range& range) { return range.device == device; });
  rangeCount_ = static_cast<size_t>(end - ranges_.begin());
  MapPorts();
}

void IoBus::MapPorts() {
  std::fill_n(owners_.get(), kPortCount, kNoOwner);
  // The range attached last answers first, so a device can stand in for another.
  for (size_t index = 0; index < rangeCount_; ++index) {
    const Range& range = ranges_[index];
    size_t end = std::min<size_t>(kPortCount, size_t{range.base} + range.count);
    std::fill(owners_.get() + range.base, owners_.get() + end, static_cast<uint8_t>(index));
  }
}

}  // namespace pc
