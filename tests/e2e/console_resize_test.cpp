#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::Row;
using e2e::ShellQuoted;

// The first `columns` characters of a captured row (UTF-8), without the
// blanks the capture leaves off at the end anyway.
std::string FirstColumns(const std::string& row, int columns) {
  size_t end = 0;
  for (int seen = 0; end < row.size(); ++end) {
    if ((static_cast<unsigned char>(row[end]) & 0xC0) != 0x80 && seen++ == columns) break;
  }
  std::string text = row.substr(0, end);
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The SysOp's terminal window is made smaller and large again while the door
// waits at its menu: the small one shows the top left of the console and a
// notice, nothing wrapped; the large one the whole console again.
TEST(ConsoleResize, TheConsoleIsRepaintedForEachNewSize) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.consoleMode = "terminal";
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
  std::string command = "TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                        ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                        " /L; echo EXIT=$?; sleep 60";
  e2e::TmuxPane pane(command);
  const std::string prompt = "     Enter Command [ D U S V Q ] >>";
  const std::string status = " Caller: JOHN SAMPLE                     From: SPRINGFIELD, USA";
  ASSERT_TRUE(pane.WaitFor(prompt)) << pane.Capture();
  std::string full = pane.Capture();

  pane.Resize(60, 20);
  ASSERT_TRUE(pane.WaitFor("The console needs 80x25; this terminal is 60x20.")) << pane.Capture();
  std::string small = pane.Capture();
  for (int row = 1; row <= 19; ++row) {
    EXPECT_EQ(Row(small, row), FirstColumns(Row(full, row), 60)) << row << "\n" << small;
  }
  EXPECT_EQ(Row(small, 20).rfind("The console needs 80x25", 0), 0u) << small;
  EXPECT_EQ(small.find("Caller: JOHN"), std::string::npos) << "the status line is out of sight";

  pane.Resize(80, 25);
  ASSERT_TRUE(pane.WaitFor(status)) << pane.Capture();
  std::string again = pane.Capture();
  EXPECT_EQ(again.find("The console needs"), std::string::npos) << again;
  EXPECT_EQ(Row(again, 16), prompt) << again;
  EXPECT_EQ(Row(again, 25), status) << again;

  pane.Keys("q");
  ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
}

}  // namespace
