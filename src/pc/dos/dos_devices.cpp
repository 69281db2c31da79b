/*
 * Keeps one NUL object and ten refused devices alive at namespace scope and hands out pointers to
 * them through a constant table. A refused device is recognised by its address within the array,
 * not by its name, so another object called "COM1" would not count as refused.
 */
#include "pc/dos/dos_devices.h"

#include <array>
#include <string_view>

namespace pc::dos {
namespace {

inline constexpr uint16_t kDeviceIsNul = 0x0004;

class NulDevice final : public CharacterDevice {
 public:
  std::string_view name() const override { return "NUL"; }
  uint16_t InformationBits() const override { return kDeviceIsNul; }
};

class RefusedDevice final : public CharacterDevice {
 public:
  explicit constexpr RefusedDevice(std::string_view name) : name_(name) {}
  std::string_view name() const override { return name_; }
  DosResult<uint32_t> Read(std::span<uint8_t>) override { return {kAccessDenied, 0}; }
  DosResult<uint32_t> Write(std::span<const uint8_t>) override { return {kAccessDenied, 0}; }

 private:
  // A view, not a copy: the names given below are literals, which outlive the objects.
  std::string_view name_;
};

NulDevice gNul;
RefusedDevice gRefused[] = {
    RefusedDevice("AUX"),  RefusedDevice("PRN"),    RefusedDevice("COM1"), RefusedDevice("COM2"),
    RefusedDevice("COM3"), RefusedDevice("COM4"),   RefusedDevice("LPT1"), RefusedDevice("LPT2"),
    RefusedDevice("LPT3"), RefusedDevice("CLOCK$"),
};

// Lists NUL and then each entry of gRefused by index. A device added there needs its pointer here
// too, or StandardDevices leaves it out.
const std::array<CharacterDevice*, 11> kStandard = {
    &gNul,        &gRefused[0], &gRefused[1], &gRefused[2], &gRefused[3], &gRefused[4],
    &gRefused[5], &gRefused[6], &gRefused[7], &gRefused[8], &gRefused[9],
};

}  // namespace

std::span<CharacterDevice* const> StandardDevices() {
  return kStandard;
}

bool IsRefusedDevice(const CharacterDevice& device) {
  for (const RefusedDevice& refused : gRefused) {
    if (&device == &refused) return true;
  }
  return false;
}

}  // namespace pc::dos
