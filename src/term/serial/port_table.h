#pragma once

#include <cstdint>

namespace serial {

struct PortAddress {
  uint16_t base = 0;
  uint8_t irq = 0;
  uint8_t vector = 0;
};

inline constexpr int kPortCount = 8;  // COM1..COM8

// Which address set COM3 and COM4 use.
enum class AddressSetMode : uint8_t {
  kPs2 = 0,
  kStandard = 1,
  kByMachine = 2,  // the PS/2 set on a PS/2, the standard set otherwise
};

// The address for port index 0..7 (COM1..COM8); modes other than the three
// named ones take the table's own entry. index must be below kPortCount.
PortAddress ResolvePortAddress(uint8_t index, uint8_t addressSetMode, bool isPs2);

// Whether base is one of the port table's own addresses.
bool IsPortTableAddress(uint16_t base);

}  // namespace serial
