#pragma once

#include <cstdint>

namespace pc {
class Machine;
}

namespace serial {

// What the BIOS tells about the machine's model: the byte at F000:FFFEh and
// the system configuration table of INT 15h function C0h.
struct SystemModel {
  uint8_t romModelByte = 0xFC;
  bool configTablePresent = false;
  uint8_t model = 0;
  uint8_t submodel = 0;
};

bool IsPs2Machine(const SystemModel& model);
SystemModel ReadSystemModel(pc::Machine& machine);

}  // namespace serial
