// EXEC on the simulated machine: what the child is given, its memory, and
// the DOS errors of a program that cannot run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "pc/dos_process.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "scripted_caller.h"
#include "scripted_child.h"
#include "sim_machine.h"

namespace pc {
namespace {

constexpr uint16_t kParagraphsPerKilobyte = 64;

void WriteExecutable(sim::SimMachine& sim, const std::string& relative) {
  sim.drive().Write(relative, "#!/bin/sh\nexit 0\n");
  chmod((sim.root() / relative).c_str(), 0755);
}

sim::SimOptions Options(std::string machineFile = "") {
  sim::SimOptions options;
  options.machineFile = std::move(machineFile);
  options.currentDirectory = "C:\\DOORS\\NODE1";
  return options;
}

TEST(Exec, TheChildGetsItsArgumentsDirectoryEnvironmentAndTheLargestBlock) {
  setenv("TANDREL_EXEC_TEST_VAR", "from the host", 1);
  sim::SimMachine sim(
      Options("[environment]\nPATH = C:\\BIN\nCOMSPEC = C:\\COMMAND.COM\n"
              "[exec]\nhost variables = TANDREL_EXEC_TEST_VAR TANDREL_EXEC_TEST_UNSET\n"));
  WriteExecutable(sim, "BIN/HSLINK.EXE");
  sim::ScriptedChild child(sim.machine());
  child.ExitsWith(3);

  dos::MemoryArena& memory = sim.machine().memory();
  ASSERT_EQ(memory.Resize(memory.programSegment(), 0x1000), dos::kOk);
  uint16_t largest = memory.LargestFree();
  ASSERT_EQ(sim.machine().process().Exec("c:\\bin\\hslink.exe", " -P1  -UC:\\WORK\\ @C:\\F.2GO\r"),
            dos::kOk);
  ASSERT_EQ(child.runs().size(), 1u);
  const sim::ChildRun& run = child.runs()[0];
  EXPECT_EQ(run.arguments, (std::vector<std::string>{"-P1", "-UC:\\WORK\\", "@C:\\F.2GO"}));
  EXPECT_EQ(run.directory, (sim.root() / "DOORS/NODE1").string());
  EXPECT_EQ(child.Variable("PATH"), "C:\\BIN");
  EXPECT_EQ(child.Variable("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(child.Variable("TANDREL_EXEC_TEST_VAR"), "from the host");
  EXPECT_EQ(child.Variable("TANDREL_EXEC_TEST_UNSET"), "<unset>");
  EXPECT_EQ(run.memoryBytes, size_t{largest} * 16);
  EXPECT_TRUE(run.memoryHeldLoaderImage);
  EXPECT_FALSE(run.sawLine);  // no port was let go of

  EXPECT_EQ(sim.machine().process().TakeReturnCode(), 3);
  EXPECT_EQ(sim.machine().process().TakeReturnCode(), 0);  // read once, as DOS gives it
  EXPECT_EQ(memory.LargestFree(), largest);                // the block came back
}

TEST(Exec, TheMachineFileIsPassedOnAsAnAbsolutePath) {
  const char* saved = std::getenv("TANDREL_MACHINE");
  std::string before = saved ? saved : "";
  setenv("TANDREL_MACHINE", "relative/node1.ini", 1);
  sim::SimMachine sim(Options());
  WriteExecutable(sim, "HSLINK.EXE");
  sim::ScriptedChild child(sim.machine());
  sim.machine().memory().Resize(sim.machine().memory().programSegment(), 0x1000);
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  std::string passed = child.Variable("TANDREL_MACHINE");
  EXPECT_EQ(passed.front(), '/');
  EXPECT_TRUE(passed.ends_with("/relative/node1.ini"));
  if (saved) {
    setenv("TANDREL_MACHINE", before.c_str(), 1);
  } else {
    unsetenv("TANDREL_MACHINE");
  }
}

TEST(Exec, ProgramsThatCannotRunGiveTheirDosErrors) {
  sim::SimMachine sim(Options("[exec]\nmemory = 450\n"));
  WriteExecutable(sim, "HSLINK.EXE");
  sim.drive().Write("README.TXT", "not a program");
  sim.drive().Write("SUB/KEEP", "");
  sim::ScriptedChild child(sim.machine());
  dos::MemoryArena& memory = sim.machine().memory();
  uint16_t program = memory.programSegment();

  struct Case {
    const char* program;
    uint16_t freeKilobytes;
    uint16_t error;
  } cases[] = {
      {"C:\\NOSUCH.EXE", 500, dos::kFileNotFound},
      {"C:\\NODIR\\HSLINK.EXE", 500, dos::kPathNotFound},
      {"C:\\SUB", 500, dos::kFileNotFound},
      {"C:\\README.TXT", 500, dos::kInvalidFormat},
      {"C:\\HSLINK.EXE", 449, dos::kInsufficientMemory},
      {"C:\\HSLINK.EXE", 451, dos::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with " + std::to_string(c.freeKilobytes) + " KB");
    uint32_t total = memory.BlockParagraphs(program) + memory.LargestFree() + 1;
    if (memory.LargestFree() == 0) total = memory.BlockParagraphs(program);
    uint32_t keep = total - 1 - uint32_t{c.freeKilobytes} * kParagraphsPerKilobyte;
    ASSERT_EQ(memory.Resize(program, static_cast<uint16_t>(keep)), dos::kOk);
    EXPECT_EQ(sim.machine().process().Exec(c.program, ""), c.error);
  }
  EXPECT_EQ(child.runs().size(), 1u);
}

TEST(Exec, TheCallersLineGoesToTheChildOnlyOnceTheDriverLetGoOfThePort) {
  sim::SimMachine sim(Options());
  WriteExecutable(sim, "HSLINK.EXE");
  sim::ScriptedCaller caller(sim.machine());
  sim::ScriptedChild child(sim.machine());
  child.ReadsFromCaller().SendsToCaller("**B0100").WritesConsole("HS/Link 1.21\r\n");
  sim.machine().memory().Resize(sim.machine().memory().programSegment(), 0x1000);
  Uart& uart = *sim.machine().uart(1);

  uart.WritePort(1, 0x01);  // the door's driver still has the port
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  EXPECT_FALSE(child.runs().back().sawLine);

  uart.WritePort(1, 0x00);
  caller.Send("rz\r");
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  EXPECT_TRUE(child.runs().back().sawLine);
  EXPECT_EQ(child.runs().back().fromCaller, "rz\r");
  sim.RunFor(0.5);
  EXPECT_NE(caller.received().find("**B0100"), std::string::npos);
  // What the child writes on its standard error shows on the local screen.
  std::string top;
  for (int column = 0; column < 12; ++column) {
    top += static_cast<char>(sim.machine().screen().At(0, column).character);
  }
  EXPECT_EQ(top, "HS/Link 1.21");
}

TEST(CommandTail, SplitsAtBlanksForAHostProgram) {
  EXPECT_EQ(SplitCommandTail(" -P1 -UC:\\W\\\r"), (std::vector<std::string>{"-P1", "-UC:\\W\\"}));
  EXPECT_TRUE(SplitCommandTail("   ").empty());
  EXPECT_EQ(SplitCommandTail("a\tb"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace pc
