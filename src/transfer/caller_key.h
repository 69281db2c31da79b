#pragma once

#include <cstdint>

#include "term/door_control.h"
#include "term/terminal.h"

namespace transfer {

// One key from the caller (the local keyboard in a local run, with no time
// limit), as the transfer's prompts wait for it: no key within about 180
// seconds ends the door for inactivity. A console key that stopped the wait
// is returned as if the caller had typed it; 0 when the wait ended with none.
uint8_t ReadTransferKey(term::Terminal& caller, term::DoorControl& door);

}  // namespace transfer
