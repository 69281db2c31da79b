// The receive side of a transfer as a caller's real terminal meets it: a
// ZMODEM terminal (lrzsz's rz through socat, as a SysOp tries the door) that
// takes the door's files and has nothing to send, and a plain terminal
// without ZMODEM. Neither may wait longer than the machine file's upload
// wait for the door to come back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 20;
constexpr int kUploadWait = 3;
const std::string kZmodemOffer =
    "**\x18"
    "B00";
const std::string kUploadPrompt = "Start a ZMODEM upload now, or press Enter to finish.";
const std::string kNothingExchanged = "No files were exchanged.";
const std::string kMainMenu = "Enter Command [ D U S V Q ]";

// Runs a program in `directory` and waits for it; its exit code, or nothing
// when it did not end in time (it is killed then).
std::optional<int> RunProgram(const std::vector<std::string>& argv,
                              const std::filesystem::path& directory, double seconds) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int quiet = open("/dev/null", O_RDWR);
    int log = open((directory / "program.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(log, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  return ExitCodeWithin(pid, seconds);
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

enum class Terminal { kZmodemThroughSocat, kPlainText };

class HslinkReceiveWait : public testing::TestWithParam<Terminal> {
 protected:
  void SetUp() override {
    for (const char* program : {"sz", "rz", "socat"}) {
      if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = false;
    options.transferProgram = std::filesystem::path(HSLINK_BINARY);
    options.events = {mkbbs::EventFields{}};
    options.serialBinding = "pty " + Link().string();
    tree_ = mkbbs::GenerateBbsDirectory(directory_.path(), options);
    std::ofstream(tree_.machineFile, std::ios::app)
        << "[exec]\nupload wait = " << kUploadWait << "\n";
    for (const mkbbs::GeneratedArea& area : tree_.areas) {
      for (const mkbbs::GeneratedFile& file : area.files) {
        bool open =
            area.fields.accessLevel <= options.caller.securityLevel && !area.fields.exactLevel;
        if (open && file.size > 0 && download_.empty()) {
          download_ = file.name;
          source_ = tree_.HostPath(area.directory + file.name);
        }
      }
    }
    ASSERT_FALSE(download_.empty());
    std::filesystem::create_directories(Received());
    door_.emplace(std::vector<std::string>{TANDREL_BINARY, tree_.DoorArguments()},
                  std::vector<std::string>{"TANDREL_MACHINE=" + tree_.machineFile.string()},
                  directory_.path() / "door-output.txt");
    caller_ = CallerLine::OpenPty(Link(), kPatience);
    ASSERT_TRUE(caller_.has_value());
  }

  void QueueTheDownloadAndStart() {
    CallerLine& caller = *caller_;
    ASSERT_TRUE(caller.WaitForNext("Enter Command", kPatience)) << Diagnostics();
    caller.Send("d");
    ASSERT_TRUE(caller.WaitForNext("Enter Command", kPatience)) << Diagnostics();
    caller.Send("a");
    ASSERT_TRUE(caller.WaitForNext("File to download?", kPatience)) << Diagnostics();
    caller.Send(download_ + "\r");
    ASSERT_TRUE(caller.WaitForNext("File to download?", kPatience)) << Diagnostics();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForNext("Enter Command", kPatience)) << Diagnostics();
    caller.Send("s");
    ASSERT_TRUE(caller.WaitForNext("to start transfer? ", kPatience)) << Diagnostics();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForNext(kZmodemOffer, kPatience)) << Diagnostics();
  }

  std::filesystem::path Link() const { return directory_.path() / "line"; }
  std::filesystem::path Received() const { return directory_.path() / "received"; }
  std::string Diagnostics() const {
    return "caller received:\n" + (caller_ ? caller_->received() : std::string()) +
           "\ndoor output:\n" + ReadHostFile(directory_.path() / "door-output.txt") +
           "\nterminal's programs:\n" + ReadHostFile(Received() / "program.log");
  }

  sim::TempDirectory directory_;
  mkbbs::BbsTree tree_;
  std::string download_;
  std::filesystem::path source_;
  std::optional<ChildProcess> door_;
  std::optional<CallerLine> caller_;
};

TEST_P(HslinkReceiveWait, TheDoorIsBackWithinTheUploadWait) {
  QueueTheDownloadAndStart();
  CallerLine& caller = *caller_;
  bool zmodem = GetParam() == Terminal::kZmodemThroughSocat;
  if (zmodem) {
    // The terminal's receiver on a line of its own to the same pty, as
    // socat gives lrzsz a terminal's line.
    EXPECT_EQ(RunProgram({"socat", "EXEC:rz -b", "FILE:" + Link().string() + ",raw,echo=0"},
                         Received(), kPatience),
              0)
        << Diagnostics();
    EXPECT_EQ(ReadHostFile(Received() / download_), ReadHostFile(source_));
  }
  auto waitBegan = Clock::now();
  size_t from = caller.size();
  // The door's next screen: the statistics of a transfer that went well,
  // the menu again after one that did not.
  const std::string doorAgain = zmodem ? "File Transfer Statistics" : kMainMenu;
  ASSERT_TRUE(caller.WaitFor(doorAgain, from, kUploadWait + kPatience)) << Diagnostics();
  double waited = SecondsSince(waitBegan);
  // From the end of the download; the plain terminal's wait began with the
  // offer, a moment before its first frame came. Both include the door's
  // own pause after every transfer, two seconds at the most.
  EXPECT_LT(waited, kUploadWait + (zmodem ? 2 : 2.5)) << Diagnostics();
  // A ZMODEM terminal was told how to upload; a plain one, that nothing moved.
  const std::string& seen = caller.received();
  EXPECT_EQ(seen.find(kUploadPrompt) != std::string::npos, zmodem) << seen;
  EXPECT_EQ(seen.find(kNothingExchanged) != std::string::npos, !zmodem) << seen;
  if (zmodem) {
    ASSERT_TRUE(caller.WaitFor("Press any key to continue....", from, kPatience)) << Diagnostics();
    caller.Send(" ");
    ASSERT_TRUE(caller.WaitFor(kMainMenu, from, kPatience)) << Diagnostics();
  }
  caller.Send("q");
  EXPECT_TRUE(caller.WaitClosed(kPatience)) << Diagnostics();
  EXPECT_TRUE(door_->WaitExit(kPatience).has_value()) << Diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Terminals, HslinkReceiveWait,
                         testing::Values(Terminal::kZmodemThroughSocat, Terminal::kPlainText),
                         [](const testing::TestParamInfo<Terminal>& info) {
                           return info.param == Terminal::kPlainText ? "PlainText"
                                                                     : "ZmodemThroughSocat";
                         });

}  // namespace
}  // namespace e2e
