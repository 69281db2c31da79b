// EXEC on the simulated machine: what the child is given, its memory, and
// the DOS errors of a program that cannot run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "pc/dos_process.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "screen_snapshot.h"
#include "scripted_caller.h"
#include "scripted_child.h"
#include "sim_machine.h"

namespace pc {
namespace {

// A paragraph is 16 bytes: 1024 / 16 = 64.
constexpr uint16_t kParagraphsPerKilobyte = 64;

// EXEC needs a file with the host's execute permission. The script's own exit code is 0, so a test
// that sees another code got it from the scripted child.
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
  // One listed variable is set on the host and the other is not, so the test sees both a value
  // passed on and a name left out.
  setenv("TANDREL_EXEC_TEST_VAR", "from the host", 1);
  sim::SimMachine sim(
      Options("[environment]\nPATH = C:\\BIN\nCOMSPEC = C:\\COMMAND.COM\n"
              "[exec]\nhost variables = TANDREL_EXEC_TEST_VAR TANDREL_EXEC_TEST_UNSET\n"));
  WriteExecutable(sim, "BIN/HSLINK.EXE");
  sim::ScriptedChild child(sim.machine());
  child.ExitsWith(3);

  dos::MemoryArena& memory = sim.machine().memory();
  // A DOS program has to give memory back before it can start another. 0x1000 paragraphs keep 64
  // KB for the door and leave the rest free for the child.
  ASSERT_EQ(memory.Resize(memory.programSegment(), 0x1000), dos::kOk);
  uint16_t largest = memory.LargestFree();
  // The double blank must not make an empty argument and the closing carriage return must not
  // stick to the last one. The backslash at the end of the second argument stays as it is.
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
  // LargestFree counts paragraphs, so times 16 gives the bytes the child should have been handed.
  EXPECT_EQ(run.memoryBytes, size_t{largest} * 16);
  EXPECT_TRUE(run.memoryHeldLoaderImage);
  EXPECT_FALSE(run.sawLine);  // no port was let go of

  EXPECT_EQ(sim.machine().process().TakeReturnCode(), 3);
  EXPECT_EQ(sim.machine().process().TakeReturnCode(), 0);  // read once, as DOS gives it
  EXPECT_EQ(memory.LargestFree(), largest);                // the block came back
}

TEST(Exec, TheMachineFileIsPassedOnAsAnAbsolutePath) {
  const char* saved = std::getenv("TANDREL_MACHINE");
  // The value is copied because setenv may make the pointer from getenv invalid.
  std::string before = saved ? saved : "";
  setenv("TANDREL_MACHINE", "relative/node1.ini", 1);
  sim::SimMachine sim(Options());
  WriteExecutable(sim, "HSLINK.EXE");
  sim::ScriptedChild child(sim.machine());
  sim.machine().memory().Resize(sim.machine().memory().programSegment(), 0x1000);
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  std::string passed = child.Variable("TANDREL_MACHINE");
  // The child starts in another directory, where a relative path would name a different file.
  EXPECT_EQ(passed.front(), '/');
  EXPECT_TRUE(passed.ends_with("/relative/node1.ini"));
  if (saved) {
    setenv("TANDREL_MACHINE", before.c_str(), 1);
  } else {
    unsetenv("TANDREL_MACHINE");
  }
}

TEST(Exec, ProgramsThatCannotRunGiveTheirDosErrors) {
  // The child needs 450 KB, which the last two cases miss and pass by one kilobyte each.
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
    // Works out the program's size that leaves exactly the wanted space free. The extra 1 is the
    // control paragraph in front of the free block; with nothing free there is no such block, so
    // it is not counted. For 449 KB, 449 * 64 = 28736 paragraphs stay free, below the 28800 that
    // 450 KB needs. Doing this anew for each case makes it independent of the split the case
    // before left.
    uint32_t total = memory.BlockParagraphs(program) + memory.LargestFree() + 1;
    if (memory.LargestFree() == 0) total = memory.BlockParagraphs(program);
    uint32_t keep = total - 1 - uint32_t{c.freeKilobytes} * kParagraphsPerKilobyte;
    ASSERT_EQ(memory.Resize(program, static_cast<uint16_t>(keep)), dos::kOk);
    EXPECT_EQ(sim.machine().process().Exec(c.program, ""), c.error);
  }
  // Only the last case starts a child; the failed ones must not have run anything.
  EXPECT_EQ(child.runs().size(), 1u);
}

TEST(Exec, TheCallersLineGoesToTheChildOnlyOnceTheDriverLetGoOfThePort) {
  sim::SimMachine sim(Options());
  WriteExecutable(sim, "HSLINK.EXE");
  sim::ScriptedCaller caller(sim.machine());
  sim::ScriptedChild child(sim.machine());
  child.ReadsFromCaller().SendsToCaller("**B0100");
  sim.machine().memory().Resize(sim.machine().memory().programSegment(), 0x1000);
  Uart& uart = *sim.machine().uart(1);

  // Port 1 is the UART's interrupt enable register: a set bit means a driver is still listening,
  // and zero means the port has been let go.
  uart.WritePort(1, 0x01);  // the door's driver still has the port
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  EXPECT_FALSE(child.runs().back().sawLine);

  uart.WritePort(1, 0x00);
  caller.Send("rz\r");
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  EXPECT_TRUE(child.runs().back().sawLine);
  EXPECT_EQ(child.runs().back().fromCaller, "rz\r");
  // The child's bytes need machine time to travel down the line before the caller has them.
  sim.RunFor(0.5);
  EXPECT_NE(caller.received().find("**B0100"), std::string::npos);
}

TEST(Exec, WhatTheUartHeldForTheDoorIsReadByTheChildFirst) {
  sim::SimMachine sim(Options());
  WriteExecutable(sim, "HSLINK.EXE");
  sim::ScriptedCaller caller(sim.machine());
  sim::ScriptedChild child(sim.machine());
  child.ReadsFromCaller();
  sim.machine().memory().Resize(sim.machine().memory().programSegment(), 0x1000);
  Uart& uart = *sim.machine().uart(1);
  uart.WritePort(2, 0x01);  // 16550A FIFO on
  uart.WritePort(1, 0x00);
  // These 24 bytes are more than the FIFO's 16, so some wait outside the UART when the child
  // starts and the order across both places is tested. The literal is split after \x18 because the
  // B that follows would be read as another hex digit.
  const std::string start =
      "rz\r**\x18"
      "B00000000000000\r\x8a\x11";
  caller.Send(start);
  sim.RunFor(0.5);  // into the UART's FIFO, the rest waiting on the line

  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  EXPECT_EQ(child.runs().back().fromCaller, start);
  // Bit 0 of the line status register says a received byte is waiting.
  EXPECT_EQ(uart.ReadPort(5) & 0x01, 0);  // nothing left for the door
}

// The child writes to the DOS console above the bottom row, where the door
// keeps its status line; afterwards the door has its own screen back.
TEST(Exec, TheChildsConsoleScrollsAboveTheBottomRowAndTheScreenComesBack) {
  sim::SimMachine sim(Options());
  WriteExecutable(sim, "HSLINK.EXE");
  sim::ScriptedChild child(sim.machine());
  bios::TextScreen& screen = sim.machine().screen();
  screen.PutRow(0, 0, "door title", 0x1F);
  screen.PutRow(24, 0, "door status", 0x30);
  screen.SetCursor(2, 0);
  std::string lines;
  // The 30 lines scroll through a window of 24 rows. Each ends in a line break, so the cursor's
  // row 24 is blank and rows 1 to 23 hold the last 23 lines, 8 to 30.
  for (int i = 1; i <= 30; ++i) lines += "child line " + std::to_string(i) + "\r\n";
  // The checks run while the child is active and after its output, the only time its text is on
  // the screen. Snapshot rows count from 1, the screen's own from 0.
  child.WritesConsole(lines).Does([&](const ChildLaunch&) {
    sim::ScreenSnapshot during(screen);
    EXPECT_EQ(during.TrimmedRow(1), "child line 8");
    EXPECT_EQ(during.TrimmedRow(23), "child line 30");
    EXPECT_EQ(during.TrimmedRow(24), "");  // where the next line goes
    EXPECT_EQ(during.TrimmedRow(25), "door status");
  });
  sim.machine().memory().Resize(sim.machine().memory().programSegment(), 0x1000);
  ASSERT_EQ(sim.machine().process().Exec("C:\\HSLINK.EXE", ""), dos::kOk);
  sim::ScreenSnapshot after(screen);
  EXPECT_EQ(after.TrimmedRow(1), "door title");
  EXPECT_EQ(after.TrimmedRow(25), "door status");
  EXPECT_FALSE(after.Contains("child line"));
  EXPECT_EQ(screen.cursorRow(), 2);
  // Output after the child scrolls the whole window again, as the door set it.
  EXPECT_EQ(screen.window(), bios::Rect{});
}

TEST(CommandTail, SplitsAtBlanksForAHostProgram) {
  // A backslash is an ordinary character here, not an escape, so a directory that ends in one
  // comes through whole.
  EXPECT_EQ(SplitCommandTail(" -P1 -UC:\\W\\\r"), (std::vector<std::string>{"-P1", "-UC:\\W\\"}));
  EXPECT_TRUE(SplitCommandTail("   ").empty());
  EXPECT_EQ(SplitCommandTail("a\tb"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace pc
