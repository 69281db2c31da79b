#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mkbbs/bbs_generator.h"
#include "pc/program_end.h"
#include "run/command_line.h"
#include "run/door.h"
#include "run/run_door.h"
#include "screen_snapshot.h"
#include "sim_machine.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace run::testing {

// A simulated run ran past the time a test gave it: the door is waiting for
// something the test never sends.
struct RunOutlasted {};

// A generated BBS on a simulated machine, and one run of the door on it.
class DoorFixture {
 public:
  explicit DoorFixture(mkbbs::BbsOptions bbs = {}, sim::SimOptions options = {})
      : bbsOptions_(std::move(bbs)) {
    tree_ = mkbbs::GenerateBbs(drive_.path(), bbsOptions_);
    options.machineFile = mkbbs::MachineFileText(tree_, bbsOptions_) + options.machineFile;
    if (options.arguments.empty()) options.arguments = {tree_.DoorArguments()};
    options_ = options;
  }

  // The machine is made on first use, so a test may change the tree first.
  sim::SimMachine& sim() {
    if (!sim_) sim_ = std::make_unique<sim::SimMachine>(options_);
    return *sim_;
  }
  pc::Machine& machine() { return sim().machine(); }
  const mkbbs::BbsTree& tree() const { return tree_; }
  std::filesystem::path Host(std::string_view dosPath) const { return tree_.HostPath(dosPath); }

  void WriteHost(std::string_view dosPath, const std::string& content) const {
    std::filesystem::create_directories(Host(dosPath).parent_path());
    std::FILE* file = std::fopen(Host(dosPath).c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }
  std::string ReadHost(std::string_view dosPath) const {
    std::string content;
    std::FILE* file = std::fopen(Host(dosPath).c_str(), "rb");
    if (file == nullptr) return content;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      content.append(buffer, got);
    }
    std::fclose(file);
    return content;
  }
  std::string Log() const { return ReadHost(tree_.bbsDirectory + "CALLERS.TMP"); }

  // Runs the door to its end, as the top of the program does, and returns
  // the exit code. A run still going after `limitSeconds` of virtual time
  // throws RunOutlasted.
  int Run(double limitSeconds = 600) {
    pc::Machine& m = machine();
    uint64_t limit = static_cast<uint64_t>(limitSeconds * 18.2);
    auto ticks = std::make_shared<uint64_t>(0);
    m.AddSimulationStep([ticks, limit] {
      if (++*ticks > limit) throw RunOutlasted{};
    });
    int exitCode = 0;
    try {
      RunDoor(m, upper);
      exitCode = 0;
    } catch (const pc::ProgramTerminated& end) {
      exitCode = end.exitCode;
    }
    m.exitProcedures().RunAll();
    return exitCode;
  }

  // Runs `body` on a door of its own (set up as the run sets it up) and returns the exit code it
  // ends with; -1 when it returns without ending the run.
  int RunWithDoor(const std::function<void(Door&)>& body, double limitSeconds = 600) {
    pc::Machine& m = machine();
    uint64_t limit = static_cast<uint64_t>(limitSeconds * 18.2);
    auto ticks = std::make_shared<uint64_t>(0);
    m.AddSimulationStep([ticks, limit] {
      if (++*ticks > limit) throw RunOutlasted{};
    });
    driver_ = std::make_unique<serial::SerialDriver>(m);
    door_ = std::make_unique<Door>(m);
    door_->state().commandLine = BuildCommandLine(m);
    door_->driver = driver_.get();
    int exitCode = -1;
    try {
      body(*door_);
    } catch (const pc::ProgramTerminated& end) {
      exitCode = end.exitCode;
    }
    return exitCode;
  }
  Door& door() { return *door_; }

  sim::ScreenSnapshot Screen() { return sim::ScreenSnapshot(machine().screen()); }

  UpperFloors upper;

 private:
  sim::TempDirectory drive_;
  mkbbs::BbsOptions bbsOptions_;
  mkbbs::BbsTree tree_;
  sim::SimOptions options_;
  std::unique_ptr<sim::SimMachine> sim_;
  std::unique_ptr<serial::SerialDriver> driver_;
  std::unique_ptr<Door> door_;
};

// The door log line as it reaches the file.
inline std::string LogLine(std::string_view message) {
  return "        " + std::string(message) + "\r\n";
}

inline const std::string kOpened = "JOHN opened Tandrel v0.33\xE1 at ";
inline const std::string kClosed = "Tandrel v0.33\xE1 closed at ";

}  // namespace run::testing
