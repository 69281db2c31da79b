#include "transfer/upload_test.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_files.h"
#include "sim_machine.h"

namespace transfer {
namespace {

namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// Running, and not just a zombie waiting for whoever adopted it to reap it.
bool Running(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ignored, state;
  stat >> ignored >> ignored >> state;
  return state != "Z";
}

// A killed process takes a moment to end on a loaded machine.
bool Alive(pid_t pid) {
  for (int i = 0; i < 200 && Running(pid); ++i) usleep(10000);
  return Running(pid);
}

TEST(UploadTestWords, SplitAtBlanksWithTheFileAsOneArgument) {
  const std::string file = "/bbs/work/it's a \"game\"; $(touch x) ..zip";
  const struct {
    const char* text;
    Words expected;
  } cases[] = {
      {"/usr/bin/scan", {"/usr/bin/scan", file}},
      {"/usr/bin/scan  --quiet\t-r ", {"/usr/bin/scan", "--quiet", "-r", file}},
      {"/usr/bin/scan %f --log x", {"/usr/bin/scan", file, "--log", "x"}},
      {"/usr/bin/scan --file=%f", {"/usr/bin/scan", "--file=" + file}},
      {"/usr/bin/cmp %f %f", {"/usr/bin/cmp", file, file}},
      {"%f", {"%f", file}},
      {"", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(UploadTestWords(test.text, file), test.expected);
  }
}

class UploadTestRun : public testing::Test {
 protected:
  // A shell script in C:\BIN; its host path.
  std::string Script(const std::string& name, const std::string& body) {
    fs::path path = sim_.root() / "BIN" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  UploadTestResult Run(const std::string& text, int seconds = 60) {
    return RunUploadTest(
        sim_.machine(), [this] { ++passes_; }, text, upload_, seconds);
  }

  sim::SimMachine sim_;
  std::string upload_ = (sim_.root() / "UPLOAD.ZIP").string();
  int passes_ = 0;
};

TEST_F(UploadTestRun, ExitCodesSignalsAndPrograms) {
  const struct {
    std::string text;
    bool passed;
    std::string outcome;
  } cases[] = {
      {Script("pass", "exit 0"), true, "exit code 0"},
      {Script("fail", "exit 3"), false, "exit code 3"},
      {Script("crash", "kill -SEGV $$"), false, "signal 11"},
      // A DOS path is mapped through the drives.
      {"C:\\BIN\\PASS", true, "exit code 0"},
      {"/no/such/program", false, "not run (error 2)"},
      {"   ", false, "no program to run"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    UploadTestResult result = Run(test.text);
    EXPECT_EQ(result.passed, test.passed);
    EXPECT_EQ(result.outcome, test.outcome);
  }
}

TEST_F(UploadTestRun, TheMachineIdlesWhileItRuns) {
  uint32_t before = sim_.machine().clock().Ticks();
  UploadTestResult result = Run(Script("slow", "sleep 0.5"));
  EXPECT_TRUE(result.passed) << result.outcome;
  EXPECT_GT(passes_, 3);
  EXPECT_GT(pc::TicksSince(before, sim_.machine().clock().Ticks()), 3u);
}

// The program and what it started are killed at the limit.
TEST_F(UploadTestRun, OnePastItsTimeIsKilledWithItsChildren) {
  fs::path pids = sim_.root() / "pids";
  std::string hang = Script("hang", "sleep 1000 & echo $! > '" + pids.string() + "'; echo $$ >> '" +
                                        pids.string() + "'; wait");
  UploadTestResult result = Run(hang, 1);
  EXPECT_FALSE(result.passed);
  EXPECT_EQ(result.outcome, "killed after 1 seconds");
  std::ifstream in(pids);
  int count = 0;
  for (pid_t pid; in >> pid; ++count) EXPECT_FALSE(Alive(pid)) << pid;
  EXPECT_EQ(count, 2);
}

// Nothing the door holds open (the caller's line among it) reaches the program.
TEST_F(UploadTestRun, TheDoorsDescriptorsStayWithTheDoor) {
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  std::string look =
      Script("look", "[ -e /proc/$$/fd/" + std::to_string(held[0]) + " ] && exit 5\nexit 0");
  UploadTestResult result = Run(look);
  close(held[0]);
  close(held[1]);
  EXPECT_TRUE(result.passed) << result.outcome;
}

// The caller chose the file's name: blanks, quotes, a semicolon, a command
// substitution and dots stay one argument, and nothing of it runs.
TEST_F(UploadTestRun, AHostileNameIsOneArgumentAndRunsNothing) {
  fs::path work = sim_.root() / "WORK";
  fs::create_directories(work);
  std::string name = "it's a \"game\"; $(touch PWNED) `touch PWNED2` ..zip";
  upload_ = (work / name).string();
  std::ofstream(upload_) << "data";
  fs::path seen = sim_.root() / "seen";
  std::string echo = Script("echo", "cd '" + work.string() +
                                        "' && for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                        seen.string() + "'");
  UploadTestResult result = Run(echo + " --scan %f --then");
  EXPECT_TRUE(result.passed) << result.outcome;
  EXPECT_EQ(sim::ReadHostFile(seen), "--scan\n" + upload_ + "\n--then\n");
  EXPECT_FALSE(fs::exists(work / "PWNED"));
  EXPECT_FALSE(fs::exists(work / "PWNED2"));
  EXPECT_FALSE(fs::exists("PWNED"));
}

}  // namespace
}  // namespace transfer
