// The SysOp's console on the real door: the local screen in a tmux pane, the
// caller on the door's pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::Row;
using e2e::ShellQuoted;
using e2e::WaitForPath;

// Polls the pane every 50 ms until a capture lacks `text`. A capture that fails comes back empty
// and so counts as gone too, which is why the callers then look for text that must be on the
// screen.
bool WaitGone(e2e::TmuxPane& pane, const std::string& text, double seconds = 20) {
  auto deadline = e2e::DeadlineIn(seconds);
  while (e2e::Clock::now() < deadline) {
    if (pane.Capture().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ConsoleEndToEnd, HelpWindowThenASplitChatWithCaptureAndBackToTheMenu) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  std::filesystem::path link = work.path() / "com1";
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.consoleMode = "terminal";
  options.serialBinding = "pty " + link.string();
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = true;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  // The door's current directory, where TANDREL.CAP goes, is drive C:'s root.
  std::string command = "cd " + ShellQuoted(tree.driveRoot.string()) +
                        " && TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                        ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                        "; echo EXIT=$?; sleep 60";
  // The trailing sleep keeps the pane alive after the door ends, so that EXIT= can still be
  // captured.
  e2e::TmuxPane pane(command);
  ASSERT_TRUE(WaitForPath(link, 30)) << pane.Capture();
  std::optional<e2e::CallerLine> caller = e2e::CallerLine::OpenPty(link, 20);
  ASSERT_TRUE(caller);
  // Both ends must show the menu before the first key: the caller's line and the local screen are
  // filled separately.
  ASSERT_TRUE(caller->WaitFor("Enter Command [ ", 0, 30));
  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();

  // F1: the help window, gone at the next key.
  pane.Keys("F1");
  ASSERT_TRUE(pane.WaitFor("Tandrel SysOp Help")) << pane.Capture();
  std::string help = pane.Capture();
  EXPECT_NE(Row(help, 18).find("Press A Key To Continue"), std::string::npos) << help;
  pane.Keys("x");
  ASSERT_TRUE(WaitGone(pane, "Tandrel SysOp Help")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("Enter Command [ D U S V Q ] >>"), std::string::npos);

  // F3: the chat.
  size_t beforeChat = caller->size();
  pane.Keys("F3");
  ASSERT_TRUE(pane.WaitFor(" ALT/F3 - Quit Chat ")) << pane.Capture();
  ASSERT_TRUE(caller->WaitFor("but the SysOp needs to chat with you....\r\n\r\n\r\n", beforeChat));
  // Searches from here on see only what is typed in the chat, not the invitation before it.
  size_t chatStart = caller->size();

  // Both sides type past column 78; the last word moves to the next line.
  std::string sysOpText = std::string(70, 's') + " wrapword";
  // With -l tmux types the text as it stands instead of looking for key names in it; the quotes
  // are for the shell that Keys goes through.
  pane.Keys("-l " + ShellQuoted(sysOpText));
  // 70 letters and a space fill 71 columns, so "wrapwor" ends at column 78 and the "d" no longer
  // fits. The caller then gets seven backspaces, a new line, the seven letters again and the "d".
  std::string moved = "wrapwor";
  ASSERT_TRUE(caller->WaitFor(
      std::string(70, 's') + " " + moved + std::string(7, '\b') + "\r\n" + moved + "d", chatStart))
      << ::testing::PrintToString(caller->received().substr(chatStart));
  pane.Keys("Enter");
  // The wrap itself sent its line end after a backspace, so "d" before a line end can only come
  // from Enter.
  ASSERT_TRUE(caller->WaitFor("d\r\n", chatStart));
  caller->Send("\x1b[1;31m" + std::string(70, 'c') + " callerword\r");
  // The last word of the caller's line is awaited, so the capture that follows holds the whole
  // line.
  ASSERT_TRUE(pane.WaitFor("callerword")) << pane.Capture();
  std::string chat = pane.Capture();
  EXPECT_NE(Row(chat, 1).find(" ALT/F3 - Quit Chat "), std::string::npos) << chat;
  EXPECT_NE(chat.find(std::string(70, 's')), std::string::npos) << chat;
  EXPECT_NE(chat.find("wrapword"), std::string::npos) << chat;
  EXPECT_NE(chat.find(std::string(70, 'c')), std::string::npos) << chat;
  EXPECT_NE(Row(chat, 25).find("Caller: JOHN SAMPLE"), std::string::npos) << chat;
  // In colour: the status line yellow on blue, the caller's text red.
  std::string coloured = pane.CaptureWithColours();
  EXPECT_TRUE(std::regex_search(Row(coloured, 1), std::regex("[\\[;]44[;m]"))) << coloured;
  // Accepts parameter 1 (bold) or 91 (bright red), with the letters later on the same row.
  EXPECT_TRUE(std::regex_search(coloured, std::regex("[\\[;]9?1[;m][^\\n]*cccc"))) << coloured;

  // Alt-S writes the capture file; Alt-X goes back to the menu.
  std::filesystem::path capture = tree.driveRoot / "TANDREL.CAP";
  pane.Keys("M-s");
  // This shows only that the file exists; its contents are read once the chat is over and the menu
  // is back.
  ASSERT_TRUE(WaitForPath(capture, 20)) << pane.Capture();
  pane.Keys("M-x");
  ASSERT_TRUE(WaitGone(pane, " ALT/F3 - Quit Chat ")) << pane.Capture();
  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  std::string saved = e2e::ReadHostFile(capture);
  // Alt-S came at the end of the chat, yet the capture must reach back to the invitation.
  EXPECT_NE(saved.find("Excuse me JOHN, but the SysOp needs to chat with you....\r\n"),
            std::string::npos)
      << saved;
  // The capture holds the finished lines: the moved word stands once, with no backspaces and no
  // blank left before the break.
  EXPECT_NE(saved.find(std::string(70, 's') + "\r\nwrapword\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(std::string(70, 'c') + "\r\ncallerword\r\n"), std::string::npos) << saved;

  caller->Send("q");
  EXPECT_TRUE(caller->WaitClosed()) << caller->received();
  ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
  // Read after the exit code has appeared, when the door can add nothing more to its log.
  std::string log = e2e::ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  EXPECT_NE(log.find("\xE8  Initiated user chat at "), std::string::npos) << log;
  EXPECT_NE(log.find("\xE8  Completed user chat at "), std::string::npos) << log;
}

}  // namespace
