#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "queues/download_checks.h"
#include "run/door_state.h"
#include "run/floor_commands.h"
#include "term/terminal.h"

namespace queues {

// The queue floor of one door: the main menu's D, U and V, and what every
// dialogue of this floor shares (the door's record, the machine it runs on,
// and what it may ask of the run). The dialogues are free functions over it.
class QueueFloor final : public run::QueueMenus {
 public:
  QueueFloor(run::DoorState& state, pc::Machine& machine, run::DoorServices& door)
      : state(state), machine(machine), door(door) {}

  run::MenuEnd DownloadMenu() override;
  run::MenuEnd UploadMenu() override;
  void ViewFileLists() override;

  run::DoorState& state;
  pc::Machine& machine;
  run::DoorServices& door;

  term::Terminal& terminal() { return state.terminal; }
  bool ansi() const { return state.terminal.AnsiEnabled; }
  const std::string& firstName() const { return state.CallerRecord.firstName; }
  int32_t SecondsLeft() const {
    return state.TimeLeftTimer.RemainingSeconds(machine.clock().Ticks());
  }
  DownloadRules Rules() { return DownloadRules{state, machine.files(), SecondsLeft()}; }
};

}  // namespace queues
