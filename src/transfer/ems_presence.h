#pragma once

#include "pc/machine.h"

namespace transfer {

// An expanded-memory driver is installed: its device EMMXXXX0 opens, is a
// character device, is ready for output and (DOS 3.10 on) is not remote.
bool EmsDriverPresent(pc::Machine& machine);

}  // namespace transfer
