/*
 * Turns a COM port index into its base address, IRQ and interrupt vector, choosing COM3 and COM4
 * by address set, and tells whether an address is in the main table.
 */
#include "term/serial/port_table.h"

#include <array>

namespace serial {
namespace {

constexpr std::array<PortAddress, kPortCount> kPortTable = {{
    {0x3F8, 4, 0x0C},
    {0x2F8, 3, 0x0B},
    {0x3E8, 4, 0x0C},
    {0x2E8, 3, 0x0B},
    {0x4220, 3, 0x0B},
    {0x4228, 3, 0x0B},
    {0x5220, 3, 0x0B},
    {0x5228, 3, 0x0B},
}};

// COM3 and COM4 in each address set.
constexpr std::array<PortAddress, 2> kPs2Set = {{{0x3220, 3, 0x0B}, {0x3228, 3, 0x0B}}};
constexpr std::array<PortAddress, 2> kStandardSet = {{{0x3E8, 4, 0x0C}, {0x2E8, 3, 0x0B}}};

}  // namespace

PortAddress ResolvePortAddress(uint8_t index, uint8_t addressSetMode, bool isPs2) {
  if (index != 2 && index != 3) return kPortTable[index];
  // Index 3 gives which 1: with kByMachine on a PS/2 that is 0x3228, IRQ 3.
  int which = index - 2;
  switch (addressSetMode) {
    case static_cast<uint8_t>(AddressSetMode::kPs2):
      return kPs2Set[which];
    case static_cast<uint8_t>(AddressSetMode::kStandard):
      return kStandardSet[which];
    case static_cast<uint8_t>(AddressSetMode::kByMachine):
      return isPs2 ? kPs2Set[which] : kStandardSet[which];
    default:
      return kPortTable[index];
  }
}

// The PS/2 set is not searched, so 0x3220 gives false; SaveState then keeps no vector.
bool IsPortTableAddress(uint16_t base) {
  for (const PortAddress& entry : kPortTable) {
    if (entry.base == base) return true;
  }
  return false;
}

}  // namespace serial
