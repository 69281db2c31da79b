// A UTF-8 terminal (tmux, with socat as its plain line) on a line with
// charset = utf-8 shows what a code-page-437 terminal shows on a raw line:
// the same screen, the door's glyphs as their characters, and a form feed
// that clears.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

const std::filesystem::path kCallerTool = CALLER_BINARY;

// The menu as a terminal shows it, started with `terminal` on the door's
// tcp-listen line; the door's COM1 has `lineOptions` besides.
std::string MenuSeenBy(const std::string& terminal, const std::string& lineOptions) {
  sim::TempDirectory work;
  int port = e2e::FreeLoopbackPort();
  if (port <= 0) return "no port";
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port);
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = true;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  std::ofstream(tree.machineFile, std::ios::app) << lineOptions;
  e2e::ChildProcess door({TANDREL_BINARY, tree.DoorArguments()},
                         {"TANDREL_MACHINE=" + tree.machineFile.string()},
                         work.path() / "door-output.txt");
  // socat tries once: it starts when the door listens.
  auto deadline = e2e::DeadlineIn(20);
  while (e2e::ReadHostFile(work.path() / "door-output.txt").find("waiting up to") ==
             std::string::npos &&
         e2e::Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string command = terminal;
  command.replace(command.find("PORT"), 4, std::to_string(port));
  // What the shell wrote before must be cleared by the door's form feed.
  e2e::TmuxPane pane("echo left on the screen; " + command + "; sleep 60");
  if (!pane.WaitFor("Enter Command [ D U S V Q ] >>")) return "no menu: " + pane.Capture();
  std::string screen = pane.Capture();
  pane.Keys("Q");
  door.WaitExit(20);
  return screen;
}

TEST(Utf8Line, AUtf8TerminalSeesWhatACodePage437TerminalSees) {
  if (!e2e::HaveProgram("tmux") || !e2e::HaveProgram("socat")) {
    GTEST_SKIP() << "tmux or socat is not installed";
  }
  std::string utf8 = MenuSeenBy("socat -,raw,echo=0 TCP:127.0.0.1:PORT", "COM1.charset = utf-8\n");
  std::string cp437 =
      MenuSeenBy(ShellQuoted(kCallerTool.string()) + " 127.0.0.1:PORT --no-transfers", "");
  EXPECT_NE(utf8.find("Tandrel v0.33\u03B2 - Two-Way File Transfers"), std::string::npos) << utf8;
  EXPECT_EQ(utf8.find("left on the screen"), std::string::npos) << utf8;
  EXPECT_EQ(utf8, cp437);

  std::string raw = MenuSeenBy("socat -,raw,echo=0 TCP:127.0.0.1:PORT", "");
  EXPECT_NE(raw, cp437) << "a raw line would show the door's bytes, not characters";
}

}  // namespace
