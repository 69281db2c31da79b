#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mkbbs/bbs_generator.h"
#include "run/door.h"
#include "run/run_door.h"
#include "screen_snapshot.h"
#include "sim_machine.h"

namespace run::testing {

// A simulated run ran past the time a test gave it: the door is waiting for
// something the test never sends.
struct RunOutlasted {};

// A generated BBS on a simulated machine, and one run of the door on it.
class DoorFixture {
 public:
  explicit DoorFixture(mkbbs::BbsOptions bbs = {}, sim::SimOptions options = {});
  // Runs what is left of the exit procedures, as the end of the program would.
  ~DoorFixture();
  DoorFixture(const DoorFixture&) = delete;
  DoorFixture& operator=(const DoorFixture&) = delete;

  // The machine is made on first use, so a test may change the tree first.
  sim::SimMachine& sim();
  pc::Machine& machine() { return sim().machine(); }
  const mkbbs::BbsTree& tree() const { return tree_; }
  std::filesystem::path Host(std::string_view dosPath) const { return tree_.HostPath(dosPath); }

  void WriteHost(std::string_view dosPath, std::string_view content) const;
  std::string ReadHost(std::string_view dosPath) const;  // empty when missing
  std::string Log() const { return ReadHost(tree_.bbsDirectory + "CALLERS.TMP"); }

  // Runs the whole program on the machine, through the entry `main` uses,
  // with the floors above the run this fixture's `upper` names, and returns
  // the exit code. A run still going after `limitSeconds` of virtual time
  // throws RunOutlasted.
  int Run(double limitSeconds = 600);

  // Runs `body` on a door of its own, set up as the run sets it up, and
  // returns the exit code it ends with; -1 when it returns without ending the run.
  int RunWithDoor(const std::function<void(Door&)>& body, double limitSeconds = 600);
  Door& door() { return *door_; }

  sim::ScreenSnapshot Screen() { return sim::ScreenSnapshot(machine().screen()); }

  UpperFloors upper;

 private:
  void LimitRun(double limitSeconds);

  sim::TempDirectory drive_;
  mkbbs::BbsOptions bbsOptions_;
  mkbbs::BbsTree tree_;
  sim::SimOptions options_;
  std::unique_ptr<sim::SimMachine> sim_;
  std::shared_ptr<bool> limitArmed_ = std::make_shared<bool>(true);
  Door* door_ = nullptr;  // owned by the run, which the exit procedures end
};

// Upper floors whose main-menu commands only note their key (D, U, S, V) in
// `keys`; D and U end as `menusEnd` says.
FloorFactory NotedFloors(std::string& keys, MenuEnd menusEnd = MenuEnd::kMainMenu);

// The door log line as it reaches the file.
inline std::string LogLine(std::string_view message) {
  return "        " + std::string(message) + "\r\n";
}

inline const std::string kOpened = "JOHN opened Tandrel v0.33\xE1 at ";
inline const std::string kClosed = "Tandrel v0.33\xE1 closed at ";

}  // namespace run::testing
