/*
 * Routes port accesses through a table with one byte per port, the index of the range that answers
 * it. Attach and Detach change the list of ranges and have MapPorts rebuild the table and raise
 * the generation. A Window compares that number with its own to learn whether its remembered
 * device and offset still hold, and aims again when they differ.
 */
#include "pc/io_bus.h"

#include <algorithm>
#include <stdexcept>

#include "pc/fast_paths.h"

namespace pc {

IoBus::IoBus() : owners_(std::make_unique<uint8_t[]>(kPortCount)) {
  MapPorts();
}

void IoBus::Attach(uint16_t base, uint16_t count, IoDevice* device) {
  // FFh stands for no owner, so the indexes 0 to 254 are all there are.
  if (rangeCount_ >= kNoOwner) throw std::length_error("too many I/O port ranges");
  ranges_[rangeCount_++] = {base, count, device};
  MapPorts();
}

void IoBus::Detach(IoDevice* device) {
  // The ranges left keep their order, which decides who answers where they overlap.
  auto end = std::remove_if(ranges_.begin(), ranges_.begin() + rangeCount_,
                            [device](const Range& range) { return range.device == device; });
  rangeCount_ = static_cast<size_t>(end - ranges_.begin());
  MapPorts();
}

void IoBus::MapPorts() {
  ++generation_;
  std::fill_n(owners_.get(), kPortCount, kNoOwner);
  // The range attached last answers first, so a device can stand in for another.
  for (size_t index = 0; index < rangeCount_; ++index) {
    const Range& range = ranges_[index];
    // Worked out in size_t so that a range is cut off at the top instead of wrapping: base FFF8h
    // with count 16 ends at 10000h.
    size_t end = std::min<size_t>(kPortCount, size_t{range.base} + range.count);
    std::fill(owners_.get() + range.base, owners_.get() + end, static_cast<uint8_t>(index));
  }
}

IoBus::Window::Window(IoBus& bus) : bus_(&bus), fastPaths_(!generalPathsOnly) {}

uint8_t IoBus::Window::InUnaimed(uint16_t reg) {
  Aim();
  if (Aimed()) return device_->ReadPort(static_cast<uint16_t>(offset_ + reg));
  return bus_->In(static_cast<uint16_t>(base_ + reg));
}

void IoBus::Window::OutUnaimed(uint16_t reg, uint8_t value) {
  Aim();
  if (Aimed()) {
    device_->WritePort(static_cast<uint16_t>(offset_ + reg), value);
    bus_->AfterOut();
  } else {
    bus_->Out(static_cast<uint16_t>(base_ + reg), value);
  }
}

void IoBus::Window::Aim() {
  // Stays 0 on each early return, which leaves the window unaimed and its accesses to the bus.
  generation_ = 0;
  if (!fastPaths_) return;
  if (size_t{base_} + kPorts > kPortCount) return;
  uint8_t owner = bus_->owners_[base_];
  if (owner == kNoOwner) return;
  for (uint16_t reg = 1; reg < kPorts; ++reg) {
    if (bus_->owners_[base_ + reg] != owner) return;
  }
  const Range& range = bus_->ranges_[owner];
  device_ = range.device;
  // A range at 2F0h and a window at 2F8h give offset 8, so register 5 is the device's offset 13.
  offset_ = static_cast<uint16_t>(base_ - range.base);
  generation_ = bus_->generation_;
}

bool IoBus::Window::AimHolds(uint16_t reg) const {
  uint8_t owner = bus_->owners_[static_cast<uint16_t>(base_ + reg)];
  if (owner == kNoOwner) return false;
  const Range& range = bus_->ranges_[owner];
  return range.device == device_ && static_cast<uint16_t>(base_ - range.base) == offset_;
}

}  // namespace pc
