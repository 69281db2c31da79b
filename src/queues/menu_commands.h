#pragma once

#include "run/door.h"
#include "run/floor_commands.h"

namespace queues {

// The main menu's D, U and V for this door. S is the transfer floor's: the
// menus here call whatever the door's runTransfer holds when S is pressed.
run::MenuCommands MenuCommandsFor(run::Door& door);

}  // namespace queues
