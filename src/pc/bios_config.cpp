#include "pc/bios_config.h"

namespace pc {
namespace {

// Feature byte 1: bit 1 Micro Channel, bit 5 real-time clock, bit 6 a second
// 8259 (cascaded), bit 4 INT 15h/4Fh keyboard intercept.
constexpr uint8_t kMicroChannel = 0x02;
constexpr uint8_t kKeyboardIntercept = 0x10;
constexpr uint8_t kRealTimeClock = 0x20;
constexpr uint8_t kSecondPic = 0x40;

}  // namespace

BiosConfig::BiosConfig(bool ps2) : ps2_(ps2) {
  table_.model = 0xFC;
  table_.submodel = ps2 ? 0x04 : 0x01;
  table_.biosRevision = 0x00;
  table_.features[0] = kSecondPic | kRealTimeClock | kKeyboardIntercept | (ps2 ? kMicroChannel : 0);
}

bool BiosConfig::GetSystemConfiguration(SystemConfigurationTable& table) const {
  table = table_;
  return true;
}

}  // namespace pc
