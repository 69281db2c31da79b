#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

constexpr const char* kPrograms[] = {"bin/tandrel", "bin/tandrel-mkbbs", "bin/tandrel-caller",
                                     "bin/tandrel-hslink"};

// What a SysOp gets from `cmake --install`, in a prefix of its own for each
// test suite: the programs, the manual page, the documents and examples.
class Install : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new sim::TempDirectory;
    std::filesystem::path build = std::filesystem::path(TANDREL_BINARY).parent_path();
    *log_ = e2e::Shell("cmake --install " + ShellQuoted(build.string()) + " --prefix " +
                       ShellQuoted(prefix_->path().string()) + " 2>&1; echo rc=$?");
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(log_->find("rc=0"), std::string::npos) << *log_; }

  static const std::filesystem::path& Root() { return prefix_->path(); }
  static std::string Program(const std::string& name) { return (Root() / "bin" / name).string(); }
  // A shell command with only the installation's bin/ and the system's own
  // directories on the PATH: nothing of the build tree is in reach.
  static std::string Installed(const std::string& command) {
    return "PATH=" + ShellQuoted((Root() / "bin").string()) + ":/usr/bin:/bin " + command;
  }

  static inline sim::TempDirectory* prefix_ = nullptr;
  static inline std::string* log_ = new std::string;
};

TEST_F(Install, PutsTheProgramsTheManualPageAndTheExamplesInPlace) {
  for (const char* program : kPrograms) {
    std::filesystem::path path = Root() / program;
    ASSERT_TRUE(std::filesystem::exists(path)) << program << "\n" << *log_;
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none)
        << program;
  }
  // Names as plain as these belong to no one program on a shared PATH.
  for (const char* plain : {"bin/mkbbs", "bin/caller", "bin/hslink"}) {
    EXPECT_FALSE(std::filesystem::exists(Root() / plain)) << plain;
  }
  EXPECT_EQ(e2e::Shell(ShellQuoted(Program("tandrel")) + " --version"), "Tandrel v0.33\u03B2\n");
  EXPECT_NE(e2e::Shell(ShellQuoted(Program("tandrel-mkbbs")) + " --help").find("tandrel-mkbbs"),
            std::string::npos);

  std::filesystem::path page = Root() / "share/man/man1/tandrel.1";
  ASSERT_TRUE(std::filesystem::exists(page)) << *log_;
  if (e2e::HaveProgram("groff")) {
    // A page man(1) shows without a complaint, with the sections a SysOp looks for.
    std::string lint =
        e2e::Shell("groff -man -Tutf8 -ww -z " + ShellQuoted(page.string()) + " 2>&1");
    EXPECT_EQ(lint, "");
    std::string text = e2e::Shell("groff -man -Tutf8 -P-cbou " + ShellQuoted(page.string()));
    for (const char* section : {"SYNOPSIS", "OPTIONS", "THE MACHINE FILE", "SYSOP KEYS",
                                "EXIT STATUS", "ENVIRONMENT", "tandrel-mkbbs", "tandrel-caller"}) {
      EXPECT_NE(text.find(section), std::string::npos) << section;
    }
  }
  for (const char* document :
       {"share/doc/Tandrel/README.md", "share/doc/Tandrel/LICENSE",
        "share/doc/Tandrel/examples/node1.machine", "share/doc/Tandrel/examples/TANDREL.CFG"}) {
    EXPECT_TRUE(std::filesystem::exists(Root() / document)) << document << "\n" << *log_;
  }
}

// The installed mkbbs links the installed transfer program into its tree,
// says so when it finds none, and writes over no BBS unless told to.
TEST_F(Install, MkbbsLinksTheInstalledTransferProgramAndKeepsAnExistingTree) {
  sim::TempDirectory work;
  std::filesystem::path bbs = work.path() / "bbs";
  std::string made =
      e2e::Shell(Installed("tandrel-mkbbs " + ShellQuoted(bbs.string())) + " 2>&1; echo rc=$?");
  ASSERT_NE(made.find("rc=0"), std::string::npos) << made;
  std::filesystem::path link = bbs / "C/BIN/HSLINK.EXE";
  ASSERT_TRUE(std::filesystem::is_symlink(link)) << made;
  EXPECT_EQ(std::filesystem::read_symlink(link), Root() / "bin/tandrel-hslink");
  // The command it prints starts the installed door.
  EXPECT_NE(made.find(" " + Program("tandrel") + " '/DAT=C:\\SF\\' /L\n"), std::string::npos)
      << made;

  // A second run would overwrite the caller's drop file of a BBS in use.
  std::filesystem::path drop = bbs / "C/SF/SFDOORS.DAT";
  sim::WriteHostFile(drop, "a BBS's own drop file\r\n");
  std::string again =
      e2e::Shell(Installed("tandrel-mkbbs " + ShellQuoted(bbs.string())) + " 2>&1; echo rc=$?");
  EXPECT_EQ(again, "tandrel-mkbbs: " + bbs.string() +
                       " is not empty; give --force to write a sample BBS over what is there\n"
                       "rc=1\n");
  EXPECT_EQ(e2e::ReadHostFile(drop), "a BBS's own drop file\r\n");
  std::string forced = e2e::Shell(
      Installed("tandrel-mkbbs " + ShellQuoted(bbs.string()) + " --force") + " 2>&1; echo rc=$?");
  EXPECT_NE(forced.find("rc=0"), std::string::npos) << forced;
  EXPECT_NE(e2e::ReadHostFile(drop), "a BBS's own drop file\r\n");

  // A transfer program named that cannot be run would leave the door nothing to run.
  std::filesystem::path other = work.path() / "other";
  EXPECT_EQ(e2e::Shell(Installed("tandrel-mkbbs " + ShellQuoted(other.string()) +
                                 " --hslink /nowhere/hslink") +
                       " 2>&1; echo rc=$?"),
            "tandrel-mkbbs: --hslink /nowhere/hslink: not a program\nrc=2\n");

  // A mkbbs with no transfer program beside it or on the PATH says so.
  std::filesystem::path alone = work.path() / "alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(Root() / "bin/tandrel-mkbbs", alone / "tandrel-mkbbs");
  std::filesystem::path bare = work.path() / "bare";
  std::string warned =
      e2e::Shell("PATH=/usr/bin:/bin " + ShellQuoted((alone / "tandrel-mkbbs").string()) + " " +
                 ShellQuoted(bare.string()) + " 2>&1 >/dev/null; echo rc=$?");
  EXPECT_NE(warned.find("tandrel-mkbbs: no transfer program tandrel-hslink found; looked for\n  " +
                        (alone / "tandrel-hslink").string() + "\n  /usr/bin/tandrel-hslink\n"),
            std::string::npos)
      << warned;
  EXPECT_NE(warned.find("rc=0"), std::string::npos) << warned;
  std::error_code ignored;
  EXPECT_FALSE(std::filesystem::exists(bare / "C/BIN/HSLINK.EXE", ignored));
}

// Nothing but the installed programs, from mkbbs to the caller's terminal: a
// file larger than the default daily allowance reaches the caller whole.
TEST_F(Install, TheInstalledProgramsAloneMoveABigDownload) {
  if (!e2e::HaveProgram("tmux") || !e2e::HaveProgram("sz") || !e2e::HaveProgram("rz")) {
    GTEST_SKIP() << "tmux and lrzsz are needed";
  }
  sim::TempDirectory work;
  std::filesystem::path bbs = work.path() / "bbs";
  int port = e2e::FreeLoopbackPort();
  std::string made = e2e::Shell(
      Installed("tandrel-mkbbs " + ShellQuoted(bbs.string()) + " --speed 115200 --serial " +
                ShellQuoted("tcp-listen 127.0.0.1:" + std::to_string(port)) +
                " --daily-bytes 20000000 --daily-files 50 --quiet-after-run " +
                std::to_string(e2e::kQuietAfterRunMilliseconds)) +
      " 2>&1; echo rc=$?");
  ASSERT_NE(made.find("rc=0"), std::string::npos) << made;
  EXPECT_NE(made.find("20000000 bytes a day"), std::string::npos) << made;
  EXPECT_NE(made.find("\n  " + Program("tandrel-caller") + " 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << made;
  // Three megabytes: more than the 2,000,000 bytes a day a caller has by default.
  std::string big;
  for (int i = 0; big.size() < 3'000'000; ++i) big += std::to_string(i) + "\r\n";
  big.resize(3'000'000);
  sim::WriteHostFile(bbs / "C/FILES/AREA001/BIGFILE.ZIP", big);
  std::filesystem::path received = work.path() / "received";
  std::filesystem::create_directories(received);

  e2e::ChildProcess door({Program("tandrel"), "/DAT=C:\\SF\\"},
                         {"TANDREL_MACHINE=" + (bbs / "tandrel.machine").string()},
                         work.path() / "door.txt");
  e2e::TmuxPane pane(Installed("tandrel-caller 127.0.0.1:" + std::to_string(port) +
                               " --wait 20 --download-dir " + ShellQuoted(received.string())) +
                     "; echo CALLER=$?; sleep 60");
  auto step = [&](const std::string& shown, const std::string& keys) {
    ASSERT_TRUE(pane.WaitFor(shown)) << shown << "\n" << pane.Capture();
    pane.Keys(keys);
  };
  step("Enter Command [ D U S V Q ] >>", "d");
  step("Enter Command [ A E F L S U Q ] >>", "a");
  step("(1) File to download?", "BIGFILE.ZIP Enter");
  step("(2) File to download?", "Enter");
  auto deadline = e2e::DeadlineIn(e2e::TmuxPane::kPatienceSeconds);
  while (pane.Capture().find("File to download?") != std::string::npos &&
         e2e::Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  step("Enter Command [ A E F L S U Q ] >>", "q");
  // Queued, not refused over the daily allowance: the main menu counts it.
  step("Files queued for DOWNLOAD:   1", "s");
  step("to start transfer?", "Enter");
  step("Press any key to continue....", "Space");
  step("Enter Command [ D U S V Q ] >>", "q");
  ASSERT_TRUE(pane.WaitFor("CALLER=0", 60)) << pane.Capture();
  EXPECT_EQ(door.WaitExit(30), 0) << e2e::ReadHostFile(work.path() / "door.txt");
  EXPECT_TRUE(e2e::ReadHostFile(received / "BIGFILE.ZIP") == big);
  std::string log = e2e::ReadHostFile(bbs / "C/SF/CALLERS.TMP");
  EXPECT_NE(log.find("\xA9\xAF Downloaded BIGFILE.ZIP\r\n"), std::string::npos) << log;
}

// The commented TANDREL.CFG, copied as it is into a tree mkbbs made, runs the
// door without a word on standard error: every directory it names is there.
TEST_F(Install, TheExampleConfigurationRunsOnATreeMkbbsMade) {
  sim::TempDirectory work;
  std::filesystem::path bbs = work.path() / "bbs";
  std::string made = e2e::Shell(Installed("tandrel-mkbbs " + ShellQuoted(bbs.string())) +
                                " >/dev/null 2>&1; echo rc=$?");
  ASSERT_EQ(made, "rc=0\n");
  std::filesystem::copy_file(Root() / "share/doc/Tandrel/examples/TANDREL.CFG",
                             bbs / "C/DOORS/TANDREL/TANDREL.CFG",
                             std::filesystem::copy_options::overwrite_existing);
  std::string ended =
      e2e::Shell("printf q | " +
                 Installed("TANDREL_MACHINE=" + ShellQuoted((bbs / "tandrel.machine").string()) +
                           " tandrel '/DAT=C:\\SF\\' /L") +
                 " 2>&1 >/dev/null; echo rc=$?");
  EXPECT_EQ(ended, "rc=0\n");
  std::string log = e2e::ReadHostFile(bbs / "C/SF/CALLERS.TMP");
  EXPECT_NE(log.find("opened Tandrel"), std::string::npos) << log;
}

}  // namespace
