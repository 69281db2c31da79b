// The machine's background work: one unit a pass, only on passes that had
// nothing else to do, never while a child program runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "pc/host/idle_participant.h"
#include "pc/host_program.h"
#include "pc/machine.h"
#include "scripted_child.h"
#include "sim_machine.h"

namespace pc {
namespace {

// A device that has something on the passes it is told to.
class BusyDevice final : public IdleParticipant {
 public:
  void Service() override {}
  bool Settled() const override { return busy; }
  bool busy = false;
};

// Work of `units` units that writes down each one it does.
std::function<bool()> Work(std::vector<std::string>& log, std::string name, int units) {
  return [&log, name, units, done = 0]() mutable {
    log.push_back(name + std::to_string(++done));
    return done < units;
  };
}

TEST(IdleWork, OneUnitAPassOnlyOnPassesThatMovedNothingInTheOrderGiven) {
  sim::SimMachine sim;
  Machine& machine = sim.machine();
  BusyDevice device;
  machine.AddIdleParticipant(&device);
  std::vector<std::string> log;
  machine.AddIdleWork(Work(log, "A", 2));
  machine.AddIdleWork(Work(log, "B", 1));
  uint32_t start = machine.clock().Ticks();

  const struct {
    bool busy;
    std::vector<std::string> logAfter;
  } passes[] = {
      {true, {}},
      {false, {"A1"}},
      {true, {"A1"}},
      {false, {"A1", "A2"}},
      {false, {"A1", "A2", "B1"}},
      {false, {"A1", "A2", "B1"}},
  };
  for (const auto& pass : passes) {
    device.busy = pass.busy;
    machine.Idle();
    EXPECT_EQ(log, pass.logAfter);
  }
  EXPECT_FALSE(machine.IdleWorkPending());
  // Every pass still moves the virtual clock its one tick.
  EXPECT_EQ(machine.clock().Ticks(), start + std::size(passes));
  machine.RemoveIdleParticipant(&device);
}

TEST(IdleWork, WaitsWhileAChildProgramRuns) {
  sim::SimMachine sim;
  Machine& machine = sim.machine();
  std::vector<std::string> log;
  machine.AddIdleWork(Work(log, "A", 3));

  sim.drive().Write("BIN/CHILD.EXE", "#!/bin/sh\nexit 0\n");
  chmod((sim.root() / "BIN/CHILD.EXE").c_str(), 0755);
  sim::ScriptedChild child(machine);
  size_t duringExec = 99;
  child.Does([&](const ChildLaunch&) {
    for (int i = 0; i < 3; ++i) machine.Idle();
    duringExec = log.size();
  });
  // The program's own block shrunk, as a program that runs others does.
  ASSERT_EQ(machine.memory().Resize(machine.memory().programSegment(), 0x1000), 0);
  ASSERT_EQ(machine.process().Exec("C:\\BIN\\CHILD.EXE", ""), 0);
  EXPECT_EQ(duringExec, 0u);

  {
    HostProgram beside("/bin/sleep", {"30"});
    ASSERT_EQ(beside.startError(), 0);
    machine.AddIdleParticipant(beside.idleParticipant());
    for (int i = 0; i < 3; ++i) machine.Idle();
    EXPECT_TRUE(log.empty());
    machine.RemoveIdleParticipant(beside.idleParticipant());
  }
  machine.Idle();
  EXPECT_EQ(log, std::vector<std::string>{"A1"});
}

}  // namespace
}  // namespace pc
