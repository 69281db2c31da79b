#pragma once

#include "pc/machine.h"
#include "run/door_state.h"
#include "run/floor_commands.h"

namespace console {

// The SysOp console floor of one door: the console's F1 and F3, and what its
// windows share (the machine, the door's record, and what they may ask of the
// run). While the help window or the chat is open the console is busy:
// neither is entered a second time, and the run's wait hook leaves the
// keyboard to the open window.
class SysOpConsole final : public run::ConsoleKeys {
 public:
  SysOpConsole(run::DoorState& state, pc::Machine& machine, run::DoorServices& door)
      : state(state), machine(machine), door(door) {}

  void SysOpHelp() override;
  void SysOpChat() override;
  bool Busy() const override { return busy_; }

  run::DoorState& state;
  pc::Machine& machine;
  run::DoorServices& door;

 private:
  template <typename Window>
  void Open(Window window);

  bool busy_ = false;
};

}  // namespace console
