#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

std::string Shell(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  pclose(pipe);
  return output;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The real program in a tmux pane of 80x25, its console drawn there.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command)
      : name_("tandrel-e2e-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
    Shell("tmux kill-session -t " + name_ + " 2>/dev/null");
    Shell("tmux new-session -d -s " + name_ + " -x 80 -y 25 " + Quoted(command));
  }
  ~TmuxPane() { Shell("tmux kill-session -t " + name_ + " 2>/dev/null"); }

  std::string Capture() { return Shell("tmux capture-pane -p -t " + name_); }
  void Keys(const std::string& keys) { Shell("tmux send-keys -t " + name_ + " " + keys); }

  // Polls the pane (the host clock runs here) until it shows the text.
  bool WaitFor(const std::string& text, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string Row(int row) {
    std::istringstream lines(Capture());
    std::string line;
    for (int i = 1; i <= row && std::getline(lines, line); ++i) {
    }
    return line;
  }

 private:
  std::string name_;
};

TEST(LocalMenu, TheRealDoorInATerminalFromMenuToExit) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options;
  options.consoleMode = "terminal";
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
  std::filesystem::path after = work.path() / "after.txt";
  std::string command = "TANDREL_MACHINE=" + Quoted(tree.machineFile.string()) + " " +
                        Quoted(TANDREL_BINARY) + " " + Quoted(tree.DoorArguments()) +
                        " /L; echo EXIT=$?; stty -a > " + Quoted(after.string()) + "; sleep 60";
  TmuxPane pane(command);

  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  std::string screen = pane.Capture();
  EXPECT_NE(pane.Row(1).find("Tandrel v0.33"), std::string::npos) << screen;
  EXPECT_NE(pane.Row(2).find("HS/Link Bi-Directional File Transfer Door"), std::string::npos);
  EXPECT_NE(pane.Row(4).find("Files queued for UPLOAD:   0"), std::string::npos) << screen;
  for (const char* line :
       {"     [ D ]  Select files to download", "     [ U ]  Create list of files to be uploaded",
        "     [ S ]  Start HS/Link File Transfer", "     [ V ]  View BBS File Lists",
        "     [ Q ]  Quit HS/Link File Transfer Door", "     Door time remaining: 60 minutes."}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(pane.Row(25).rfind(" Caller: JOHN SAMPLE", 0), 0u) << screen;
  EXPECT_NE(pane.Row(25).find("From: SPRINGFIELD, USA"), std::string::npos);

  // D and Enter come back to the menu; Q leaves.
  pane.Keys("d");
  ASSERT_TRUE(pane.WaitFor("Enter Command")) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Enter Command")) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("Closing door"), std::string::npos);
  pane.Keys("q");
  ASSERT_TRUE(pane.WaitFor("EXIT=")) << pane.Capture();
  screen = pane.Capture();
  EXPECT_NE(screen.find("     Closing door, returning to The Sample Board."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("     One moment please...."), std::string::npos);
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;

  std::string log = ReadFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  std::istringstream lines(log);
  std::string opened, closed, extra;
  std::getline(lines, opened);
  std::getline(lines, closed);
  EXPECT_EQ(opened.rfind("        JOHN opened Tandrel v0.33\xE1 at ", 0), 0u) << log;
  EXPECT_EQ(closed.rfind("        Tandrel v0.33\xE1 closed at ", 0), 0u) << log;
  EXPECT_FALSE(std::getline(lines, extra)) << log;

  // The shell after the door has its terminal back as it was: line editing and echo.
  ASSERT_TRUE(pane.WaitFor("EXIT=0"));
  for (int tries = 0; tries < 100 && !std::filesystem::exists(after); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string modes = ReadFile(after);
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
}

}  // namespace
