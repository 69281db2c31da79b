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

}  // namespace transfer
