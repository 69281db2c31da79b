// The caller's terminal speaks before the transfer program has started: its
// ZMODEM start must not be left for the door to read as the caller's keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 20;
// What a ZMODEM sender sends first, the request to start (ZRQINIT, in hex).
const std::string kZmodemStart =
    "rz\r**\x18"
    "B00000000000000\r\x8a\x11";

// Runs a program with the caller's end of the line as its standard input and output.
std::optional<int> RunOnLine(int line, const std::vector<std::string>& argv,
                             const std::filesystem::path& directory, double seconds) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(line, 0);
    dup2(line, 1);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  return ExitCodeWithin(pid, seconds);
}

TEST(ChildLine, AnUnannouncedUploadAfterATerminalThatSpokeFirstGetsTheTypedDescription) {
  for (const char* program : {"sz", "rz"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  sim::TempDirectory work;
  int port = FreeLoopbackPort();
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  options.transferProgram = std::filesystem::path(HSLINK_BINARY);
  options.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port);
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  std::filesystem::path source = work.path() / "to-send";
  std::filesystem::create_directories(source);
  std::ofstream(source / "SURPRISE.TXT", std::ios::binary) << std::string(9000, 's');
  std::filesystem::path doorOutput = work.path() / "door-output.txt";
  ChildProcess door({TANDREL_BINARY, tree.DoorArguments()},
                    {"TANDREL_MACHINE=" + tree.machineFile.string()}, doorOutput);
  std::optional<CallerLine> caller = CallerLine::ConnectTcp(port, kPatience);
  ASSERT_TRUE(caller);
  auto diagnostics = [&] {
    return "caller received:\n" + caller->received() + "\ndoor output:\n" +
           ReadHostFile(doorOutput) + "\ndoor log:\n" +
           ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  };

  ASSERT_TRUE(caller->WaitForNext("Enter Command", kPatience)) << diagnostics();
  caller->Send("s");
  ASSERT_TRUE(caller->WaitForNext("to start transfer? ", kPatience)) << diagnostics();
  // Enter, and at once the terminal's upload starts, before the door has
  // even told the caller that the transfer begins.
  caller->Send("\r" + kZmodemStart);
  EXPECT_EQ(
      RunOnLine(caller->fd(), {"sz", "-b", (source / "SURPRISE.TXT").string()}, source, kPatience),
      0)
      << diagnostics();
  ASSERT_TRUE(caller->WaitForNext("File description?", kPatience)) << diagnostics();
  caller->Send("typed by the caller\r");
  ASSERT_TRUE(caller->WaitForNext("Press any key to continue....", kPatience)) << diagnostics();
  caller->Send(" ");
  ASSERT_TRUE(caller->WaitForNext("Enter Command", kPatience)) << diagnostics();
  caller->Send("q");
  EXPECT_EQ(door.WaitExit(kPatience), 0) << diagnostics();

  std::string uploads = tree.uploadDirectory;
  EXPECT_EQ(ReadHostFile(tree.HostPath(uploads + "SURPRISE.TXT")), std::string(9000, 's'));
  std::string listing = ReadHostFile(tree.HostPath(uploads + "SFFILES.BBS"));
  EXPECT_NE(listing.find("SURPRISE.TXT    9,000  "), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Typed By The Caller\r\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("**"), std::string::npos) << listing;
}

}  // namespace
}  // namespace e2e
