#pragma once

#include <string_view>

#include "pc/dos/character_device.h"

namespace pc::ems {

// The device the driver installs, by which programs find it: it opens,
// answers IOCTL as a local character device ready for output, and holds no data.
class EmsDevice final : public dos::CharacterDevice {
 public:
  std::string_view name() const override { return "EMMXXXX0"; }
  bool ReadyForOutput() const override { return true; }
};

}  // namespace pc::ems
