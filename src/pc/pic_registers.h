#pragma once

#include <cstdint>

namespace pc::pic {

// The AT's two 8259s as a driver programs them: command and mask ports.
inline constexpr uint16_t kMasterCommand = 0x20;
inline constexpr uint16_t kMasterMask = 0x21;
inline constexpr uint16_t kSlaveCommand = 0xA0;
inline constexpr uint16_t kSlaveMask = 0xA1;

// OCW2: the non-specific end of interrupt.
inline constexpr uint8_t kEndOfInterrupt = 0x20;
// The slave's output arrives on the master's input 2.
inline constexpr uint8_t kCascadeBit = 0x04;

}  // namespace pc::pic
