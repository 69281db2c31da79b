#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

// The door's own screen fills the terminal and is gone when the door ends;
// why it ended must still be there, below the restored terminal, for the
// SysOp who only sees a shell prompt and an exit code.
TEST(EndNotice, AStartUpFailureIsLeftBelowTheRestoredTerminal) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options;
  options.consoleMode = "terminal";
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
  std::filesystem::remove(tree.HostPath(tree.dropDirectory + tree.dropFileName));
  std::string command = "TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                        ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                        " /L; echo EXIT=$?; sleep 60";
  e2e::TmuxPane pane(command);

  ASSERT_TRUE(pane.WaitFor("EXIT=")) << pane.Capture();
  std::string screen = pane.Capture();
  EXPECT_NE(screen.find("\ntandrel: Unable to read door data file!  Aborting!!!\nEXIT=2\n"),
            std::string::npos)
      << screen;
}

}  // namespace
