#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

// The door's own screen fills the terminal and is gone when the door ends;
// why it ended, and what it ignored on the way, must still be there below the
// restored terminal for the SysOp, who otherwise sees a prompt and an exit code.
TEST(EndNotice, StartUpFailuresAndIgnoredLinesAreLeftBelowTheRestoredTerminal) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* name;
    void (*breakTree)(const mkbbs::BbsTree& tree);
    std::string notices;
    std::string exit;
  } cases[] = {
      {"no drop file",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::remove(tree.HostPath(tree.dropDirectory + tree.dropFileName));
       },
       // The host place the door looked at follows, wrapped at the pane's width.
       "\ntandrel: Unable to read door data file!  Aborting!!!  (no drop file in ", "\nEXIT=2\n"},
      {"a misspelt keyword, then no file areas",
       [](const mkbbs::BbsTree& tree) {
         sim::AppendHostFile(tree.HostPath(tree.doorDirectory + "TANDREL.CFG"), "NOSWPA\r\n");
         std::filesystem::remove(tree.HostPath(tree.bbsDirectory + "SFFAREA.DAT"));
       },
       ": NOSWPA: unknown keyword, line ignored\n"
       "tandrel: Unable to read file area data file!  Aborting!!!  (",
       "\nEXIT=1\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    sim::TempDirectory work;
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.consoleMode = "terminal";
    mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
    test.breakTree(tree);
    std::string command = "TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                          ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                          " /L; echo EXIT=$?; sleep 60";
    e2e::TmuxPane pane(command);

    ASSERT_TRUE(pane.WaitFor("EXIT=")) << pane.Capture();
    std::string screen = pane.Capture();
    EXPECT_NE(screen.find(test.notices), std::string::npos) << screen;
    EXPECT_NE(screen.find(test.exit), std::string::npos) << screen;
  }
}

}  // namespace
