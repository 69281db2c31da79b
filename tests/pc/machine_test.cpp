/*
 * Checks the services a machine gives its program: idling and delays on the virtual clock, exit
 * procedures, emergency cleanups, the environment and the program's path. Each test builds its own
 * simulated machine, with the start time or machine-file text in the options where it matters. The
 * command tail is built by a free function and needs no machine.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/program_end.h"
#include "sim_machine.h"

namespace pc {
namespace {

TEST(Machine, IdleMovesTheVirtualClockOneTickAndRunsTheSimulation) {
  sim::SimMachine sim;
  int steps = 0;
  sim.machine().AddSimulationStep([&] { ++steps; });
  uint32_t start = sim.machine().clock().Ticks();
  for (int i = 0; i < 5; ++i) sim.machine().Idle();
  EXPECT_EQ(sim.machine().clock().Ticks(), start + 5);
  EXPECT_EQ(steps, 5);
}

TEST(Machine, DelayWaitsOnTheMachinesClockAcrossMidnight) {
  sim::SimOptions options;
  // Half a second before midnight plus 1,000 ms gives 00:00:00.50. The clock moves in ticks of
  // about 55 ms, so the wait may end a little late but not early, hence the lower bound on the
  // hundredths.
  options.time = {23, 59, 59, 50};
  sim::SimMachine sim(options);
  sim.machine().Delay(1000);
  DosTime time = sim.machine().clock().Time();
  EXPECT_EQ(time.hours, 0);
  EXPECT_EQ(time.minutes, 0);
  EXPECT_EQ(time.seconds, 0);
  EXPECT_GE(time.hundredths, 50);
}

TEST(Machine, ExitProceduresRunLastInstalledFirstAndOnce) {
  sim::SimMachine sim;
  std::vector<std::string> order;
  sim.machine().exitProcedures().Install([&] { order.push_back("serial driver"); });
  sim.machine().exitProcedures().Install([&] { order.push_back("error reporter"); });
  sim.machine().exitProcedures().Install([&] { order.push_back("swap executor"); });
  // Terminate leaves by throwing, with the exit code in the exception. The two RunAll calls after
  // it must still add up to one run of each procedure.
  try {
    sim.machine().Terminate(1);
  } catch (const ProgramTerminated& end) {
    EXPECT_EQ(end.exitCode, 1);
  }
  sim.machine().exitProcedures().RunAll();
  sim.machine().exitProcedures().RunAll();
  EXPECT_EQ(order, (std::vector<std::string>{"swap executor", "error reporter", "serial driver"}));
}

// The cleanups live in fixed slots a signal handler can walk: one that finds
// no slot is refused aloud, never dropped, and the ones in place still run.
TEST(Machine, AnEmergencyCleanupWithoutASlotIsRefusedNotDropped) {
  sim::SimMachine sim;
  // The cleanup is a plain function pointer, so the lambda can capture nothing and counts in a
  // static; it is set to zero again in case the test runs twice in one process.
  static int ran = 0;
  ran = 0;
  auto count = [](void*) { ++ran; };
  // Each cleanup is known by its context address, so each needs a different one. 32 must be more
  // than there are slots, or the refusal is never seen.
  std::vector<int> contexts(32);
  int added = 0;
  bool refused = false;
  for (int& context : contexts) {
    try {
      sim.machine().AddEmergencyCleanup(count, &context);
      ++added;
    } catch (const std::out_of_range&) {
      refused = true;
      break;
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_GT(added, 0);
  sim.machine().RunEmergencyCleanups();
  EXPECT_EQ(ran, added);
  // This goes over all 32 contexts, so removal is also asked for ones that never got a slot.
  for (int& context : contexts) sim.machine().RemoveEmergencyCleanup(&context);
}

TEST(Machine, EnvironmentIsLookedUpWithoutRegardToCase) {
  sim::SimOptions options;
  options.machineFile = "[environment]\nPATH = C:\\BIN;C:\\DOORS\n";
  sim::SimMachine sim(options);
  EXPECT_EQ(sim.machine().Environment("path").value_or(""), "C:\\BIN;C:\\DOORS");
  EXPECT_FALSE(sim.machine().Environment("COMSPEC").has_value());
}

// [dos] program may be a host path, found as any DOS path is; the door then
// believes it was started from the DOS path a drive shows for it.
TEST(Machine, AProgramGivenAsAHostPathIsSeenThroughItsDrive) {
  sim::TempDirectory bbs;
  // Only the directories are created, so the DOS path must come out even though the program files
  // do not exist. Names match in any case and ".." is resolved; a path outside the drive, or one
  // already in DOS form, stays as it is.
  std::filesystem::create_directories(bbs.path() / "doors" / "Tandrel");
  const struct {
    std::string program;
    std::string seen;
  } cases[] = {
      {(bbs.path() / "doors/Tandrel/tandrel.exe").string(), "C:\\DOORS\\TANDREL\\TANDREL.EXE"},
      {(bbs.path() / "DOORS/TANDREL/TANDREL.EXE").string(), "C:\\DOORS\\TANDREL\\TANDREL.EXE"},
      {(bbs.path() / "doors/Tandrel/../Tandrel/T.EXE").string(), "C:\\DOORS\\TANDREL\\T.EXE"},
      {"/nonexistent-tandrel-dir/TANDREL.EXE", "/nonexistent-tandrel-dir/TANDREL.EXE"},
      {"C:\\DOORS\\TANDREL.EXE", "C:\\DOORS\\TANDREL.EXE"},
  };
  for (const auto& test : cases) {
    sim::SimOptions options;
    options.machineFile =
        "[drives]\nC = " + bbs.path().string() + "\n[dos]\nprogram = " + test.program + "\n";
    sim::SimMachine sim(options);
    EXPECT_EQ(sim.machine().programPath(), test.seen) << test.program;
  }
}

TEST(CommandTail, JoinsArgumentsAndQuotesValuesWithBlanks) {
  EXPECT_EQ(BuildCommandTail({"/L", "/DAT=C:\\SF"}), "/L /DAT=C:\\SF");
  // When the argument is an option with a value, the quotes go around the value after the equals
  // sign; without one they enclose the whole argument.
  EXPECT_EQ(BuildCommandTail({"/C=D:\\DOOR CFG\\X.CFG"}), "/C=\"D:\\DOOR CFG\\X.CFG\"");
  EXPECT_EQ(BuildCommandTail({"two words"}), "\"two words\"");
  EXPECT_EQ(BuildCommandTail({}), "");
}

}  // namespace
}  // namespace pc
