// How the real door ends when its run is cut short from outside: the local
// key stream ends, a signal comes, the caller never comes, the line it is
// given cannot be its line.

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

constexpr char kClosedAt[] = "Tandrel v0.33\xE1 closed at ";

// A local run reads its keys from standard input; here that is /dev/null.
TEST(DoorEndEndToEnd, TheEndOfTheLocalKeysEndsTheRunAsTheSysOpsAbort) {
  sim::TempDirectory work;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), {});
  std::filesystem::path output = work.path() / "output.txt";
  e2e::ChildProcess door({TANDREL_BINARY, tree.DoorArguments(), "/L"},
                         {"TANDREL_MACHINE=" + tree.machineFile.string()}, output);

  EXPECT_EQ(door.WaitExit(20), 1);

  std::string log = e2e::ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  EXPECT_NE(log.find("\xF0  User Abort.  Aborting!!!\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(kClosedAt), std::string::npos) << log;
}

}  // namespace
