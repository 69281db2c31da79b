#pragma once

#include "run/door.h"
#include "run/floor_commands.h"

namespace console {

// The console's F1 and F3 for the door's run. While the help window or the
// chat is open the console is busy: neither is entered a second time, and
// the run's wait hook leaves the keyboard to the open window.
run::ConsoleCommands ConsoleCommandsFor(run::Door& door);

}  // namespace console
