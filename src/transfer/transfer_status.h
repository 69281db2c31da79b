#pragma once

#include <cstdint>

#include "pc/bios/text_screen.h"
#include "run/door_state.h"

namespace transfer {

// The two lines that stay on the local screen while the transfer program
// runs: the title line, and the caller with the minutes left, each centred in
// its own colours at the cursor; the screen's colour is put back afterwards.
void ShowTransferStatus(pc::bios::TextScreen& screen, const run::DoorState& state, uint32_t now);

}  // namespace transfer
