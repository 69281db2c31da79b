#include <gtest/gtest.h>

#include "host_files.h"
#include "hslink/dos_paths.h"
#include "mkbbs/bbs_generator.h"
#include "pc/dos/file_system.h"
#include "pc/machine_file.h"
#include "sim_machine.h"

namespace {

// The sample BBS runs the transfer program the way the door finds it: on the
// DOS PATH of the machine file, as HSLINK.EXE.
TEST(SampleBbs, PutsHsLinkOnTheDosPath) {
  sim::TempDirectory root;
  mkbbs::BbsOptions options;
  options.transferProgram = HSLINK_BINARY;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(root.path(), options);

  pc::MachineConfig machine =
      pc::ParseMachineFile(sim::ReadHostFile(tree.machineFile), tree.machineFile.string());
  std::string path;
  for (const auto& [name, value] : machine.environment) {
    if (name == "PATH") path = value;
  }
  ASSERT_EQ(path.rfind("C:\\BIN;", 0), 0u) << path;
  auto host = hslink::DosPaths(machine).HostPathOf("C:\\BIN\\HSLINK.EXE");
  ASSERT_TRUE(host);
  EXPECT_TRUE(std::filesystem::equivalent(*host, HSLINK_BINARY));

  mkbbs::BbsOptions without;
  mkbbs::BbsTree plain = mkbbs::GenerateBbsDirectory(root.path() / "plain", without);
  EXPECT_FALSE(std::filesystem::exists(plain.HostPath("C:\\BIN\\HSLINK.EXE")));
}

}  // namespace
