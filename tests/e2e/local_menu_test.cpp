#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::Row;
using e2e::ShellQuoted;

TEST(LocalMenu, TheRealDoorInATerminalFromMenuToExit) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.consoleMode = "terminal";
  // One minute: a redraw a second later shows 0, so the pane proves the redraw.
  options.caller.minutesLeft = 1;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
  std::filesystem::path modes = work.path() / "modes.txt";
  // After the door, the shell itself must be able to read a line typed in the
  // terminal: echo and line editing back as they were.
  std::string command = "TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                        ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                        " /L; echo EXIT=$?; stty -a > " + ShellQuoted(modes.string()) +
                        "; echo MODES-READ; read line; echo \"LINE=[$line]\"; sleep 60";
  e2e::TmuxPane pane(command);

  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  const auto started = std::chrono::steady_clock::now();
  std::string screen = pane.Capture();
  std::string title = "Tandrel v0.33\xCE\xB2 - ";  // the beta of the version tag, as UTF-8
  EXPECT_NE(Row(screen, 1).find(title), std::string::npos) << screen;
  const struct {
    int row;
    std::string text;
  } rows[] = {
      {2, "                   HS/Link Bi-Directional File Transfer Door"},
      {3, ""},
      {4, "Files queued for UPLOAD:   0               Files queued for DOWNLOAD:   0"},
      {7, "     [ D ]  Select files to download"},
      {8, "     [ U ]  Create list of files to be uploaded"},
      {9, ""},
      {10, "     [ S ]  Start HS/Link File Transfer"},
      {11, "     [ V ]  View BBS File Lists"},
      {12, "     [ Q ]  Quit HS/Link File Transfer Door"},
      {14, "     Door time remaining: 1 minutes."},
      {16, "     Enter Command [ D U S V Q ] >>"},
      {25, " Caller: JOHN SAMPLE                     From: SPRINGFIELD, USA"},
  };
  for (const auto& row : rows) EXPECT_EQ(Row(screen, row.row), row.text) << screen;

  // X is no command; Enter, a second later, redraws the menu with the minutes
  // as they are now. The keys are taken in order, so the fresh time line
  // shows that X left the door running.
  pane.Keys("x");
  std::this_thread::sleep_until(started + std::chrono::milliseconds(1500));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("     Door time remaining: 0 minutes.")) << pane.Capture();
  screen = pane.Capture();
  EXPECT_EQ(Row(screen, 16), "     Enter Command [ D U S V Q ] >>") << screen;
  EXPECT_EQ(screen.find("Closing door"), std::string::npos) << screen;

  pane.Keys("q");
  ASSERT_TRUE(pane.WaitFor("MODES-READ")) << pane.Capture();
  screen = pane.Capture();
  EXPECT_NE(screen.find("     Closing door, returning to The Sample Board."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("     One moment please...."), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nEXIT=0\n"), std::string::npos) << screen;

  std::string log = e2e::ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  std::istringstream lines(log);
  std::string opened, closed, extra;
  std::getline(lines, opened);
  std::getline(lines, closed);
  EXPECT_EQ(opened.rfind("        JOHN opened Tandrel v0.33\xE1 at ", 0), 0u) << log;
  EXPECT_EQ(closed.rfind("        Tandrel v0.33\xE1 closed at ", 0), 0u) << log;
  EXPECT_FALSE(std::getline(lines, extra)) << log;

  std::string terminalModes = e2e::ReadHostFile(modes);
  EXPECT_NE(terminalModes.find(" icanon"), std::string::npos) << terminalModes;
  EXPECT_NE(terminalModes.find(" echo "), std::string::npos) << terminalModes;
  // A line typed with a mistake and a Backspace reaches the shell corrected.
  pane.Keys("abx BSpace c Enter");
  ASSERT_TRUE(pane.WaitFor("LINE=[abc]")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("\nabc\n"), std::string::npos) << "echoed as typed";
}

}  // namespace
