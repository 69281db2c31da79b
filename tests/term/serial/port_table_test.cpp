/*
 * Checks how a port index becomes an I/O address, interrupt line and vector, and how model bytes
 * mark a machine as a PS/2. The two meet in the ps2 flag, which can move a port to another
 * address. Most cases are table rows; the last test reads the model from simulated machines.
 */
#include "term/serial/port_table.h"

#include <gtest/gtest.h>

#include "support/sim_machine.h"
#include "term/serial/ps2_detection.h"

namespace serial {
namespace {

struct AddressCase {
  uint8_t index;
  uint8_t mode;
  bool ps2;
  uint16_t base;
  uint8_t irq;
  uint8_t vector;
};

// Mode 2 follows the ps2 flag, while 0 and 1 overrule it: COM3 in mode 0 is at 3220h without a
// PS/2, and COM4 in mode 1 is at 2E8h on one. The vector is the IRQ plus 8, so IRQ 4 gives 0Ch.
TEST(PortTable, ComThreeAndFourFollowTheAddressSetMode) {
  const AddressCase cases[] = {
      {2, 2, false, 0x3E8, 4, 0x0C}, {2, 2, true, 0x3220, 3, 0x0B},  {3, 2, false, 0x2E8, 3, 0x0B},
      {3, 2, true, 0x3228, 3, 0x0B}, {2, 0, false, 0x3220, 3, 0x0B}, {3, 1, true, 0x2E8, 3, 0x0B},
      {2, 7, true, 0x3E8, 4, 0x0C},  // an unknown mode: the table's own entry
      {0, 0, true, 0x3F8, 4, 0x0C},  {1, 0, true, 0x2F8, 3, 0x0B},   {7, 2, true, 0x5228, 3, 0x0B},
  };
  for (const AddressCase& c : cases) {
    PortAddress address = ResolvePortAddress(c.index, c.mode, c.ps2);
    SCOPED_TRACE(testing::Message()
                 << "COM" << c.index + 1 << " mode " << int{c.mode} << (c.ps2 ? " PS/2" : ""));
    EXPECT_EQ(address.base, c.base);
    EXPECT_EQ(address.irq, c.irq);
    EXPECT_EQ(address.vector, c.vector);
  }
}

TEST(PortTable, OnlyTheTablesOwnAddressesKeepTheirVector) {
  EXPECT_TRUE(IsPortTableAddress(0x3E8));
  EXPECT_TRUE(IsPortTableAddress(0x4228));
  // COM3 can resolve to 3220h, as above, yet its own table entry is 3E8h.
  EXPECT_FALSE(IsPortTableAddress(0x3220));
}

TEST(Ps2Detection, ModelBytesDecideTheMachineKind) {
  struct Case {
    // In order: the ROM model byte, whether there is a configuration table, then that table's
    // model and submodel. The ROM byte counts too: FEh rules out a PS/2 even where the table says
    // FAh.
    SystemModel model;
    bool ps2;
  } cases[] = {
      {{0xFC, true, 0xFC, 0x04}, true},                                      // Model 50
      {{0xFC, true, 0xFC, 0x01}, false},                                     // an AT
      {{0xFC, true, 0xFC, 0x03}, false},  {{0xFA, true, 0xFA, 0x00}, true},  // Model 30
      {{0xFE, true, 0xFA, 0x00}, false},                                     // an XT ROM byte
      {{0xFC, false, 0xFC, 0x04}, false},  // no configuration table
      {{0xFC, true, 0xFC, 0x84}, false},   // submodel bit 7 set
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPs2Machine(c.model), c.ps2) << std::hex << int{c.model.romModelByte} << " "
                                            << int{c.model.model} << "/" << int{c.model.submodel};
  }
}

TEST(Ps2Detection, TheMachineFileMakesThePs2) {
  sim::SimOptions options;
  options.machineFile = "[dos]\nps2 = yes\n";
  sim::SimMachine ps2(options);
  sim::SimMachine clone;
  EXPECT_TRUE(IsPs2Machine(ReadSystemModel(ps2.machine())));
  EXPECT_FALSE(IsPs2Machine(ReadSystemModel(clone.machine())));
}

}  // namespace
}  // namespace serial
