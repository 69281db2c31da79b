#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/executor.h"

namespace transfer::testing {

// Stands where the swap executor stands: records each run, calls the stage
// hook as the executors do, runs the test's child, and gives back the result
// and return code the test set.
class FakeExecutor final : public Executor {
 public:
  struct Run {
    std::string command;
    bool swapped = false;
    bool useShell = false;
    std::string swapFileName;
  };

  int16_t ExecSwapped(std::string_view command, bool useShell, const ExecStageHook& hook,
                      std::string_view swapFileName) override {
    runs.push_back({std::string(command), true, useShell, std::string(swapFileName)});
    return RunChild(hook);
  }
  int16_t ExecInPlace(std::string_view command, bool useShell, const ExecStageHook& hook) override {
    runs.push_back({std::string(command), false, useShell, ""});
    return RunChild(hook);
  }
  uint16_t ChildReturnCode() override { return returnCode; }
  const SwapState& swapState() const override { return swap; }
  void SetInPlaceReportMemory(bool on) override { reportMemory = on; }

  int16_t result = 0;
  uint16_t returnCode = 0;
  uint16_t kilobytesForChild = 450;
  SwapState swap;
  bool reportMemory = false;
  std::function<void()> child;  // what the transfer program does while it runs
  std::vector<Run> runs;

 private:
  int16_t RunChild(const ExecStageHook& hook) {
    hook(0, 0);
    hook(1, kilobytesForChild);
    if (result == 0 && child) child();
    hook(2, 0);
    hook(3, 0);
    return result;
  }
};

}  // namespace transfer::testing
