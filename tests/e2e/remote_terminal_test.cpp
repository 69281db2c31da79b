// Real terminal programs as the caller of the real door, each in a tmux pane
// whose screen is read back: a stock terminal program on the door's
// pseudo-terminal, and the project's own caller client on either line.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

const std::filesystem::path kCallerTool = CALLER_BINARY;

using e2e::Row;
using e2e::WaitForPath;

void ExpectMenuOnScreen(const std::string& screen) {
  EXPECT_NE(Row(screen, 1).find("Tandrel v0.33"), std::string::npos) << screen;
  EXPECT_NE(Row(screen, 2).find("HS/Link Bi-Directional File Transfer Door"), std::string::npos)
      << screen;
  for (const char* line :
       {"Files queued for UPLOAD:   0               Files queued for DOWNLOAD:   0",
        "     [ D ]  Select files to download", "     [ Q ]  Quit HS/Link File Transfer Door",
        "     Door time remaining: ", "     Enter Command [ D U S V Q ] >>"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
}

TEST(RemoteTerminal, MinicomOnThePtySeesTheColouredMenuAndQuits) {
  if (!e2e::HaveProgram("tmux") || !e2e::HaveProgram("minicom")) {
    GTEST_SKIP() << "tmux and minicom are needed";
  }
  sim::TempDirectory work;
  std::filesystem::path link = work.path() / "com1";
  e2e::DoorOnLine door(work.path() / "bbs", "pty " + link.string());
  ASSERT_TRUE(WaitForPath(link, 20)) << door.Output();
  // 26 rows: the terminal program keeps the last one for its status line.
  e2e::TmuxPane pane(
      "minicom -D " + e2e::ShellQuoted(link.string()) + " -b 38400 -o -c on; sleep 60", 26);

  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  ExpectMenuOnScreen(pane.Capture());
  // The banner's colour made it through the terminal: its background is blue.
  std::string coloured = pane.CaptureWithColours();
  EXPECT_TRUE(std::regex_search(Row(coloured, 1), std::regex("[\\[;]44[;m]"))) << coloured;

  pane.Keys("Enter");
  pane.Keys("q");
  ASSERT_TRUE(pane.WaitFor("One moment please....")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("     Closing door, returning to The Sample Board."),
            std::string::npos);
  EXPECT_EQ(door.process().WaitExit(20), 0) << door.Output();
}

struct CallerToolCase {
  const char* name;
  bool tcp;
  const char* keys;  // for tmux send-keys
  int exitCode;
  const char* callerSays;
  const char* logLine;
};

// Keeps the test names stable: the case is named, not dumped as bytes.
void PrintTo(const CallerToolCase& c, std::ostream* out) {
  *out << c.name;
}

class RemoteCallerTool : public testing::TestWithParam<CallerToolCase> {};

// The caller client reaches the door on either line, shows its screen and
// passes keys; quitting in the door closes the line under it, and its own
// hang-up key is carrier loss for the door.
TEST_P(RemoteCallerTool, RelaysTheMenuAndEndsWithTheLine) {
  const CallerToolCase& c = GetParam();
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is needed";
  ASSERT_TRUE(std::filesystem::exists(kCallerTool)) << kCallerTool << " is not built";
  sim::TempDirectory work;
  std::string line;
  std::string binding;
  if (c.tcp) {
    int port = e2e::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    line = "127.0.0.1:" + std::to_string(port);
    binding = "tcp-listen " + line;
  } else {
    line = (work.path() / "com1").string();
    binding = "pty " + line;
  }
  e2e::DoorOnLine door(work.path() / "bbs", binding);
  e2e::TmuxPane pane(e2e::ShellQuoted(kCallerTool.string()) + " " + e2e::ShellQuoted(line) +
                     " --wait 20; echo CALLER=$?; sleep 60");

  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture() << door.Output();
  ExpectMenuOnScreen(pane.Capture());
  // The version tag's code-page-437 byte shown as its glyph.
  EXPECT_NE(Row(pane.Capture(), 1).find("Tandrel v0.33\u03B2"), std::string::npos)
      << pane.Capture();
  pane.Keys(c.keys);
  ASSERT_TRUE(pane.WaitFor("CALLER=0")) << pane.Capture();
  EXPECT_NE(pane.Capture().find(c.callerSays), std::string::npos) << pane.Capture();
  EXPECT_EQ(door.process().WaitExit(30), c.exitCode) << door.Output();
  EXPECT_NE(door.DoorLog().find(c.logLine), std::string::npos) << door.DoorLog();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RemoteCallerTool,
    testing::Values(CallerToolCase{"QuitOverTcp", true, "q", 0, "caller: line closed",
                                   "        Tandrel v0.33\xE1 closed at "},
                    CallerToolCase{"HangUpOnThePty", false, "C-]", 1, "caller: hung up",
                                   "        \xF0  Lost Carrier!  Aborting!!!\r\n"},
                    CallerToolCase{"HangUpOverTcp", true, "C-]", 1, "caller: hung up",
                                   "        \xF0  Lost Carrier!  Aborting!!!\r\n"}),
    [](const testing::TestParamInfo<CallerToolCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
