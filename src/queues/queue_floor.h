#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine.h"
#include "queues/download_checks.h"
#include "run/door_state.h"
#include "term/door_control.h"
#include "term/terminal.h"

namespace queues {

// What the queue floor needs of the run: the door's record, the machine it
// runs on, the two ways out, and the run's screen frame.
// The run's Door hands these in; the floor keeps nothing else of it.
struct QueueFloor {
  run::DoorState& state;
  pc::Machine& machine;
  term::DoorControl& control;
  std::function<void()> showBanner;
  std::function<void()> drawCallerStatus;

  term::Terminal& terminal() { return state.terminal; }
  bool ansi() const { return state.terminal.AnsiEnabled; }
  const std::string& firstName() const { return state.CallerRecord.firstName; }
  int32_t SecondsLeft() const {
    return state.TimeLeftTimer.RemainingSeconds(machine.clock().Ticks());
  }
  DownloadRules Rules() { return DownloadRules{state, machine.files(), SecondsLeft()}; }
};

}  // namespace queues
