/*
 * Reads the BIOS model data and decides from it whether the machine is a PS/2; without a
 * configuration table the answer is no.
 */
#include "term/serial/ps2_detection.h"

#include "pc/bios_config.h"
#include "pc/machine.h"

namespace serial {

bool IsPs2Machine(const SystemModel& model) {
  if (model.romModelByte > 0xFC || !model.configTablePresent) return false;
  if (model.submodel & 0x80) return false;
  // Model 0xFC counts only above submodel 3: submodel 4 passes, 3 does not.
  return model.model < 0xFC || (model.model == 0xFC && model.submodel > 3);
}

SystemModel ReadSystemModel(pc::Machine& machine) {
  const pc::BiosConfig& bios = machine.biosConfig();
  SystemModel model;
  model.romModelByte = bios.ModelByte();
  pc::SystemConfigurationTable table;
  model.configTablePresent = bios.GetSystemConfiguration(table);
  if (model.configTablePresent) {
    model.model = table.model;
    model.submodel = table.submodel;
  }
  return model;
}

}  // namespace serial
