#pragma once

#include <cstdint>

namespace pc {

// INT 15h function C0h: the system configuration table the BIOS points ES:BX at.
struct SystemConfigurationTable {
  uint16_t length = 8;  // bytes that follow this word
  uint8_t model = 0;
  uint8_t submodel = 0;
  uint8_t biosRevision = 0;
  uint8_t features[5] = {};  // feature information bytes 1 to 5
};

// What the ROM BIOS tells about the kind of machine: the model byte at
// F000:FFFEh and the configuration table. A PS/2 answers as a Model 50
// (FCh, submodel 04h, Micro Channel); any other machine as an AT-class clone
// (FCh, submodel 01h, ISA bus).
class BiosConfig {
 public:
  explicit BiosConfig(bool ps2 = false);

  uint8_t ModelByte() const { return table_.model; }  // the byte at F000:FFFEh
  // INT 15h AH=C0h; false stands for the carry flag set (function unsupported).
  bool GetSystemConfiguration(SystemConfigurationTable& table) const;
  bool ps2() const { return ps2_; }

 private:
  bool ps2_;
  SystemConfigurationTable table_;
};

}  // namespace pc
