/*
 * Sets up a headless machine on a virtual clock, with a fresh temporary directory as drive C:
 * unless the machine file maps that drive.
 */
#include "sim_machine.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "host_files.h"

namespace sim {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tandrel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::Write(const std::string& relative, const std::string& content) const {
  WriteHostFile(path_ / relative, content);
}

std::string TempDirectory::Read(const std::string& relative) const {
  return ReadHostFile(path_ / relative);
}

SimMachine::SimMachine(SimOptions options) {
  pc::MachineSetup setup;
  setup.config = pc::ParseMachineFile(options.machineFile, "sim.machine");
  if (!setup.config.drives.count('C')) setup.config.drives['C'] = drive_.path().string();
  if (!setup.config.consoleMode) setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  setup.arguments = options.arguments;
  setup.clock = std::make_unique<pc::VirtualClock>(options.date, options.time);
  std::string current = options.currentDirectory;
  // "C:\DOOR\SUB" becomes "DOOR/SUB" below the temporary directory; "C:\" has just three
  // characters and gives its root.
  std::string relative = current.size() > 3 ? current.substr(3) : "";
  std::replace(relative.begin(), relative.end(), '\\', '/');
  setup.hostCurrentDirectory = (drive_.path() / relative).string();
  std::filesystem::create_directories(setup.hostCurrentDirectory);
  machine_ = std::make_unique<pc::Machine>(std::move(setup));
}

SimMachine::~SimMachine() = default;

void SimMachine::RunFor(double seconds) {
  // One Idle per tick, rounded to the nearest, so less than half a tick runs nothing.
  for (uint64_t i = 0, ticks = TicksIn(seconds); i < ticks; ++i) machine_->Idle();
}

}  // namespace sim
