#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

// --help and --version answer on standard output and end with 0 without
// starting the door: not even a broken machine file or a missing drop file
// is looked at. Anything more on the command line is the door's own.
TEST(HelpAndVersion, AnswerWithoutStartingTheDoor) {
  sim::TempDirectory work;
  std::filesystem::path machine = work.path() / "broken.machine";
  e2e::Shell("printf '[nonsense]\\n' > " + e2e::ShellQuoted(machine.string()));
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> output;
  } cases[] = {
      {{"--help"},
       0,
       {"Usage: tandrel [SWITCH]...", "  /DAT=DIR ", "'/DAT=\"/srv/bbs/node-1/\"'",
        "TANDREL_MACHINE", "  F10   send the caller back to the BBS without a message\n",
        "Exit codes: 0 after a normal close; 1 after an abort",
        "To try the door: tandrel-mkbbs DIR writes a sample BBS"}},
      {{"--version"}, 0, {"Tandrel v0.33\u03B2\n"}},
      // Not the only argument, or not spelt so: the door starts, and stops at
      // the machine file.
      {{"--help", "/L"}, 1, {"broken.machine:1: [nonsense]: unknown section"}},
      {{"--HELP"}, 1, {"broken.machine:1: [nonsense]: unknown section"}},
  };
  for (const auto& test : cases) {
    std::vector<std::string> argv{TANDREL_BINARY};
    argv.insert(argv.end(), test.arguments.begin(), test.arguments.end());
    SCOPED_TRACE(test.arguments.front());
    std::filesystem::path output = work.path() / "output.txt";
    e2e::ChildProcess door(argv, {"TANDREL_MACHINE=" + machine.string()}, output);
    EXPECT_EQ(door.WaitExit(30), test.exitCode);
    std::string printed = e2e::ReadHostFile(output);
    for (const std::string& text : test.output) {
      EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    }
  }
}

}  // namespace
