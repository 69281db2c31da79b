#include <gtest/gtest.h>
#include <unistd.h>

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

// The real program in a tmux pane of 80x25, its console drawn there. The pane
// has a tmux server of its own, without the user's configuration, so neither a
// running tmux nor a .tmux.conf changes what the pane shows.
class TmuxPane {
 public:
  // Generous: on a loaded machine the first frame can be slow to come.
  static constexpr double kPatienceSeconds = 30;

  explicit TmuxPane(const std::string& command)
      : tmux_("tmux -f /dev/null -L tandrel-e2e-" + std::to_string(getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
    Shell(tmux_ + " new-session -d -s door -x 80 -y 25 " + Quoted(command));
  }
  ~TmuxPane() { Shell(tmux_ + " kill-server 2>/dev/null"); }

  std::string Capture() { return Shell(tmux_ + " capture-pane -p -t door"); }
  void Keys(const std::string& keys) { Shell(tmux_ + " send-keys -t door " + keys); }

  // Polls the pane (the host clock runs here) until it shows the text.
  bool WaitFor(const std::string& text, double seconds = kPatienceSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Row 1..25 of the pane, without its trailing blanks.
  static std::string Row(const std::string& capture, int row) {
    std::istringstream lines(capture);
    std::string line;
    for (int i = 1; i <= row; ++i) {
      if (!std::getline(lines, line)) return "";
    }
    return line;
  }

 private:
  std::string tmux_;
};

TEST(LocalMenu, TheRealDoorInATerminalFromMenuToExit) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options;
  options.consoleMode = "terminal";
  // One minute: a redraw a second later shows 0, so the pane proves the redraw.
  options.caller.minutesLeft = 1;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
  std::filesystem::path modes = work.path() / "modes.txt";
  // After the door, the shell itself must be able to read a line typed in the
  // terminal: echo and line editing back as they were.
  std::string command = "TANDREL_MACHINE=" + Quoted(tree.machineFile.string()) + " " +
                        Quoted(TANDREL_BINARY) + " " + Quoted(tree.DoorArguments()) +
                        " /L; echo EXIT=$?; stty -a > " + Quoted(modes.string()) +
                        "; echo MODES-READ; read line; echo \"LINE=[$line]\"; sleep 60";
  TmuxPane pane(command);

  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  const auto started = std::chrono::steady_clock::now();
  std::string screen = pane.Capture();
  std::string title = "Tandrel v0.33\xCE\xB2 - ";  // the beta of the version tag, as UTF-8
  EXPECT_NE(TmuxPane::Row(screen, 1).find(title), std::string::npos) << screen;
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
  for (const auto& row : rows) EXPECT_EQ(TmuxPane::Row(screen, row.row), row.text) << screen;

  // D comes back to the menu (there is no download menu behind it here);
  // Enter, a second later, redraws it with the minutes as they are now. The
  // keys are taken in order, so the fresh time line shows that D left the
  // door running.
  pane.Keys("d");
  std::this_thread::sleep_until(started + std::chrono::milliseconds(1500));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("     Door time remaining: 0 minutes.")) << pane.Capture();
  screen = pane.Capture();
  EXPECT_EQ(TmuxPane::Row(screen, 16), "     Enter Command [ D U S V Q ] >>") << screen;
  EXPECT_EQ(screen.find("Closing door"), std::string::npos) << screen;

  pane.Keys("q");
  ASSERT_TRUE(pane.WaitFor("MODES-READ")) << pane.Capture();
  screen = pane.Capture();
  EXPECT_NE(screen.find("     Closing door, returning to The Sample Board."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("     One moment please...."), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nEXIT=0\n"), std::string::npos) << screen;

  std::string log = ReadFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  std::istringstream lines(log);
  std::string opened, closed, extra;
  std::getline(lines, opened);
  std::getline(lines, closed);
  EXPECT_EQ(opened.rfind("        JOHN opened Tandrel v0.33\xE1 at ", 0), 0u) << log;
  EXPECT_EQ(closed.rfind("        Tandrel v0.33\xE1 closed at ", 0), 0u) << log;
  EXPECT_FALSE(std::getline(lines, extra)) << log;

  std::string terminalModes = ReadFile(modes);
  EXPECT_NE(terminalModes.find(" icanon"), std::string::npos) << terminalModes;
  EXPECT_NE(terminalModes.find(" echo "), std::string::npos) << terminalModes;
  // A line typed with a mistake and a Backspace reaches the shell corrected.
  pane.Keys("abx BSpace c Enter");
  ASSERT_TRUE(pane.WaitFor("LINE=[abc]")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("\nabc\n"), std::string::npos) << "echoed as typed";
}

}  // namespace
