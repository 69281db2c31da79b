#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_support.h"
#include "support/sim_machine.h"

namespace {

// A machine file the emulated PC cannot be built from stops the program before
// anything of the door runs: no log, no report, no work directory.
TEST(MachineFileEndToEnd, ABadFileStopsBeforeTheDoorRuns) {
  sim::TempDirectory directory;
  std::filesystem::path machine = directory.path() / "node.machine";
  std::filesystem::create_directories(directory.path() / "C");
  sim::WriteHostFile(
      machine, "[drives]\nC = " + (directory.path() / "C").string() + "\n[dos]\nmemory = 2048\n");
  std::filesystem::path output = directory.path() / "output.txt";
  e2e::ChildProcess door({TANDREL_BINARY, "/L", "/DAT=C:\\"},
                         {"TANDREL_MACHINE=" + machine.string()}, output);
  EXPECT_EQ(door.WaitExit(30), 1);
  EXPECT_NE(e2e::ReadHostFile(output).find(machine.string() +
                                           ":4: memory: bad value '2048' (expected 64..640)"),
            std::string::npos)
      << e2e::ReadHostFile(output);
  size_t entries = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(directory.path() / "C");
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    ++entries;
  }
  EXPECT_EQ(entries, 0u);
}

}  // namespace
