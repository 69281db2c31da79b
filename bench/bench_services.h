#pragma once

// The run, as far as a benchmark that drives one upper floor alone needs it:
// every way out is a failure of the benchmark, and the screen frame is not
// drawn.

#include <stdexcept>

#include "run/floor_commands.h"

namespace bench {

class BenchDoor final : public run::DoorServices {
 public:
  [[noreturn]] void AbortDoor(term::AbortReason) override {
    throw std::runtime_error("door aborted");
  }
  [[noreturn]] void CloseDoor(bool) override { throw std::runtime_error("door closed"); }
  bool TimeIsUp() override { return false; }
  void ShowBanner() override {}
  void DrawCallerStatus() override {}
  void GoodbyeCountdown() override {}
};

}  // namespace bench
