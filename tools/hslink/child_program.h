#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace hslink {

struct ChildEnd {
  bool exited = false;  // false: ended by a signal (or never started)
  int exitCode = -1;
  int signal = 0;
  bool Succeeded() const { return exited && exitCode == 0; }
};

struct ChildWatch {
  // Each line the child writes to its standard error, without line ends or
  // the blanks progress displays pad with; empty lines are not passed.
  std::function<void(std::string_view line)> onLine;
  // Asked about once a second: true ends the child (SIGTERM, then SIGKILL).
  std::function<bool()> giveUp;
};

// The child now running, for a signal handler that passes signals on.
extern std::atomic<pid_t> runningChild;

// Runs a host program with this process's standard input and output (the
// caller's line) in `workingDirectory`, and reads its standard error back.
ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& workingDirectory,
                  const ChildWatch& watch);

// The first executable of these names: in the host PATH when the environment
// has one (the door gives its DOS PATH, which names no host directory), then
// in the usual program directories.
std::optional<std::string> FindHostProgram(const std::vector<std::string>& names);

}  // namespace hslink
