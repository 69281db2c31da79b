#pragma once

#include "run/door.h"
#include "run/floor_commands.h"

namespace queues {

// The main menu's D, U and V for this door. S is the transfer floor's: a
// menu here that the caller leaves with S says so, and the main menu starts it.
run::MenuCommands MenuCommandsFor(run::Door& door);

}  // namespace queues
