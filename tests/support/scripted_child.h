#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos_process.h"
#include "pc/machine.h"

namespace sim {

// What one EXEC gave the scripted child.
struct ChildRun {
  std::string program;  // the DOS name EXEC was asked for
  std::vector<std::string> arguments;
  std::string directory;  // host working directory
  std::vector<std::string> environment;
  bool sawLine = false;    // the caller's line was handed over
  std::string fromCaller;  // what it read from the line
  bool readHeldInput = false;
  size_t memoryBytes = 0;  // its memory block
  bool memoryHeldLoaderImage = false;
};

// The program the door executes on the simulated machine, in place of a host
// one: each EXEC runs the steps given, in order, on the caller's line, drive
// C: and the child's memory block, and ends with the exit code given.
class ScriptedChild {
 public:
  explicit ScriptedChild(pc::Machine& machine);
  ~ScriptedChild();
  ScriptedChild(const ScriptedChild&) = delete;
  ScriptedChild& operator=(const ScriptedChild&) = delete;

  ScriptedChild& TakesSeconds(double seconds);  // of virtual time
  ScriptedChild& SendsToCaller(std::string bytes);
  ScriptedChild& ReadsFromCaller();  // takes everything the caller sent so far
  ScriptedChild& WritesConsole(std::string text);
  // A file at a DOS path, or in the directory the -U argument names.
  ScriptedChild& LeavesFile(std::string dosPath, std::string content);
  ScriptedChild& LeavesUpload(std::string name, std::string content);
  // Writes the byte over its whole memory block, as a program using it does.
  ScriptedChild& ScribblesMemory(uint8_t value = 0xA5);
  ScriptedChild& Does(std::function<void(const pc::ChildLaunch&)> step);
  ScriptedChild& ExitsWith(uint8_t code);
  // The DOS return code as a whole (termination kind in the high byte).
  ScriptedChild& EndsWithReturnCode(uint16_t returnCode);

  const std::vector<ChildRun>& runs() const { return runs_; }
  // The value of a variable of the last run's environment, or "<unset>".
  std::string Variable(const std::string& name) const;

 private:
  uint16_t Run(const pc::ChildLaunch& launch);

  pc::Machine& machine_;
  std::vector<std::function<void(const pc::ChildLaunch&, ChildRun&)>> steps_;
  uint16_t returnCode_ = 0;
  std::vector<ChildRun> runs_;
};

}  // namespace sim
