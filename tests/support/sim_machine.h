#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tick_rate.h"

namespace sim {

// A temporary host directory, removed with everything in it when destroyed.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the directory (parents made as needed).
  void Write(const std::string& relative, const std::string& content) const;
  std::string Read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

struct SimOptions {
  pc::DosDate date{20, 12, 2026, 0};
  pc::DosTime time{12, 0, 0, 0};
  std::vector<std::string> arguments;
  // Machine file text, parsed as a real one would be; drive C: maps to the
  // temporary directory unless the text maps C: itself.
  std::string machineFile;
  std::string currentDirectory = "C:\\";  // where the program "was started"
};

// The simulated machine of the tests: a virtual clock and a temporary drive C:.
class SimMachine {
 public:
  explicit SimMachine(SimOptions options = {});
  ~SimMachine();

  pc::Machine& machine() { return *machine_; }
  pc::VirtualClock& clock() { return *machine_->virtualClock(); }
  const std::filesystem::path& root() const { return drive_.path(); }
  TempDirectory& drive() { return drive_; }

  // Runs Idle until the virtual clock has moved by the given time.
  void RunFor(double seconds);

 private:
  TempDirectory drive_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace sim
