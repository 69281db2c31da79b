#pragma once

#include <functional>

#include "run/door.h"
#include "transfer/copy_file.h"
#include "transfer/executor.h"

namespace transfer {

// The main menu's S (and the transfer menus', which call the same hook): one
// transfer sequence for the door, through the executor, which must outlive it.
std::function<void()> TransferCommand(run::Door& door, Executor& executor,
                                      CopyFileCalls* copyCalls = nullptr);

// The same through the door's own swap executor, made now: the run calls it
// once the serial driver and the error reporter are in place, so that the
// executor's exit procedure runs before theirs.
std::function<void()> TransferCommand(run::Door& door);

// The menu commands of the floors below with S filled in by this one.
run::MenuCommands WithTransfer(run::MenuCommands commands, run::Door& door);

}  // namespace transfer
