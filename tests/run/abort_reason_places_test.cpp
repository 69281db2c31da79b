#include "run/abort_reason_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_files.h"
#include "sim_machine.h"

namespace run {
namespace {

// The host path of a DOS path goes as far as the host has it, then on as the
// door spelt it; a path no drive maps stays a DOS path.
TEST(HostPathTried, MapsWhatExistsAndKeepsTheRestAsSpelt) {
  sim::SimMachine sim;
  const std::string root = sim.root().string();
  sim::WriteHostFile(sim.root() / "Sf/SFDOORS.DAT", "");
  const struct {
    const char* dosPath;
    std::string hostPath;
  } cases[] = {
      {"C:\\SF\\SFDOORS.DAT", root + "/Sf/SFDOORS.DAT"},
      {"C:\\SF\\SFEVENTS.DAT", root + "/Sf/SFEVENTS.DAT"},
      {"C:\\SF\\NODE9\\LISTS\\SFFILES.BBS", root + "/Sf/NODE9/LISTS/SFFILES.BBS"},
      {"C:\\NOWHERE\\", root + "/NOWHERE/"},
      {"C:/SF/../SF/NEW.DAT", root + "/Sf/NEW.DAT"},
      {"Q:\\SF\\SFDOORS.DAT", "Q:\\SF\\SFDOORS.DAT"},
      {"Q:NAME.DAT", "Q:NAME.DAT"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(HostPathTried(sim.machine().files(), test.dosPath), test.hostPath) << test.dosPath;
  }
}

}  // namespace
}  // namespace run
